// Arbitrary bytes as a pending file beside a player file, and then a test kept for that player:
// a file holds one test at the most; the kept test it holds reaches the kept-tests file exactly
// as it was read, once, and its pending file goes; a file that holds no kept test is left as it
// is, and nothing of it reaches the kept-tests file.
#include "players/KeptTests.h"
#include "players/PendingResults.h"
#include "players/Player.h"
#include "players/Settings.h"

#include "ScratchFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string bytesOf(const std::string& path) {
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = scratchFolder();
    gSettings.setPathsForTesting(folder.c_str(), "");
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename() != "Fuzz.vtp")
            std::filesystem::remove_all(entry.path(), ignored);
    {
        // Made before the pending file: a new player takes none left under its name.
        Player made;
        made.open("Fuzz");
    }
    const std::string path = folder + "/.Fuzz.vtp.0123456789abcdef.pending";
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), file);
        std::fclose(file);
    }
    FileSpec playerFile;
    playerFile.setFromPath((folder + "/Fuzz.vtp").c_str());
    const std::vector<PendingKept> kept = readPendingKept(playerFile);
    if (kept.size() + readPendingResults(playerFile).size() > 1)
        std::abort();

    const KeptTest practice{7,   KeptKind::Practice,          "Practice", "Practice", 1, 1,
                            900, {{7, 0, "dog", "dog", true}}};
    Player fuzz;
    fuzz.open("Fuzz");
    if (!fuzz.keepTest(practice))
        std::abort();
    fuzz.close();

    FileSpec keptFile;
    keptFile.setFromPath((folder + "/Fuzz.kept").c_str());
    std::vector<KeptTest> stored;
    if (readKeptTests(keptFile, stored) != KeptRead::Read)
        std::abort();
    std::vector<KeptTest> expected;
    if (!kept.empty())
        expected.push_back(kept.front().test);
    addMissingKept(expected, {practice});
    if (stored != expected)
        std::abort();
    const bool left = std::filesystem::exists(path, ignored);
    if (left != kept.empty() || (left && bytesOf(path) != input))
        std::abort();
    return 0;
}
