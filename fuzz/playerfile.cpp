// Feeds arbitrary bytes to the player-file reader as a player's ".vtp" file, builds the
// progress report of the record it read, then writes the record back and reads it again: what
// was read must survive a save unchanged.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Report.h"
#include "players/Settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// In memory where the system offers it: every save waits for the disc otherwise.
std::string temporaryFolder() {
    char inMemory[] = "/dev/shm/vt-fuzz-players-XXXXXX";
    if (mkdtemp(inMemory))
        return inMemory;
    char pattern[] = "/tmp/vt-fuzz-players-XXXXXX";
    return mkdtemp(pattern) ? pattern : "/tmp";
}

const std::string& temporaryFolderPath() {
    static const std::string folder = temporaryFolder();
    return folder;
}

bool sameRecord(const Player& a, const Player& b) {
    if (std::strcmp(a.name().text(), b.name().text()) != 0 || a.score() != b.score() ||
        a.lesson() != b.lesson() || a.activity() != b.activity() ||
        a.results().size() != b.results().size())
        return false;
    return std::memcmp(a.results().data(), b.results().data(),
                       a.results().size() * sizeof(TestResult)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = temporaryFolderPath();
    static const bool ready = [] {
        gSettings.setPathsForTesting(temporaryFolderPath().c_str(), "");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(temporaryFolderPath(), ignored);
        });
        return true;
    }();
    (void)ready;
    const std::string path = folder + "/Fuzz.vtp";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    Player first;
    first.open("Fuzz");
    // A record holds at most what the file held.
    if (first.results().size() > size / kTestResultBytes + 1)
        std::abort();
    // Every report line fits the line buffer, whatever numbers the record holds.
    if (reportSummaryLine(first).length() > 255)
        std::abort();
    for (const TestResult& result : first.results())
        if (reportResultLine(result).length() > 255)
            std::abort();
    if (first.results().size() < 64) {
        first.addResult(ActivityCode::TEST, 0, -1, 1, 2, 3);
        first.save();
        Player second;
        second.open("Fuzz");
        if (!sameRecord(first, second))
            std::abort();
    }
    listPlayers(true);
    return 0;
}
