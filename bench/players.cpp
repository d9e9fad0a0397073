// The player list over a large data folder, and saving a player with many results.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct DataFolder {
    std::string path;
    explicit DataFolder(int players) {
        char pattern[] = "/tmp/vt-bench-players-XXXXXX";
        path = mkdtemp(pattern);
        gSettings.setPathsForTesting(path.c_str(), "");
        // Written directly: going through Player would make every set-up file wait for the disc.
        for (int i = 0; i < players; ++i) {
            std::string name = "Player " + std::to_string(i);
            std::string bytes = name;
            bytes.resize(kPlayerHeaderBytes, '\0');
            std::ofstream(path + "/" + name + ".vtp", std::ios::binary) << bytes;
        }
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void listTenThousandPlayers(benchmark::State& state) {
    DataFolder folder(int(state.range(0)));
    for (auto _ : state) {
        std::vector<String> names = listPlayers(true);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(listTenThousandPlayers)->Arg(10000)->Unit(benchmark::kMillisecond);

// A name of exactly 32 characters without a file of that name looks through the folder for a
// file from earlier versions named after a longer name.
void openAThirtyTwoCharacterNameAmongTenThousand(benchmark::State& state) {
    DataFolder folder(int(state.range(0)));
    const std::string name(32, 'q');
    std::string bytes = name;
    bytes.resize(kPlayerHeaderBytes, '\0');
    std::ofstream(folder.path + "/" + name + "-longer.vtp", std::ios::binary) << bytes;
    for (auto _ : state) {
        Player player;
        benchmark::DoNotOptimize(player.open(name.c_str()));
    }
}
BENCHMARK(openAThirtyTwoCharacterNameAmongTenThousand)->Arg(10000)->Unit(benchmark::kMillisecond);

void saveAThousandResults(benchmark::State& state) {
    DataFolder folder(0);
    Player player;
    player.open("Busy");
    for (int i = 0; i < state.range(0); ++i)
        player.addResult(ActivityCode::TEST, 0, i % 20, 18, 22, 95260);
    for (auto _ : state) {
        player.addResult(ActivityCode::TEST, 0, -1, 18, 22, 95260);
        player.save();
    }
    player.close();
}
// Each save adds one result, so the record grows from 1,000 to 1,200 results over the run.
BENCHMARK(saveAThousandResults)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
