// Feeds arbitrary bytes to the player-file reader as a player's ".vtp" file, builds the
// progress report of the record it read, then writes the record back and reads it again: what
// was read must survive a save unchanged, and a save by a second record of the same child,
// read before the first one saved, must keep what the first one saved; when the file is made
// anew meanwhile, a save keeps the results of both.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Report.h"
#include "players/Settings.h"

#include "ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool sameRecord(const Player& a, const Player& b) {
    if (std::strcmp(a.name().text(), b.name().text()) != 0 || a.score() != b.score() ||
        a.lesson() != b.lesson() || a.activity() != b.activity() ||
        a.results().size() != b.results().size())
        return false;
    return std::memcmp(a.results().data(), b.results().data(),
                       a.results().size() * sizeof(TestResult)) == 0;
}

bool holds(const std::vector<TestResult>& results, const TestResult& wanted) {
    for (const TestResult& result : results)
        if (std::memcmp(&result, &wanted, sizeof wanted) == 0)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& folder = scratchFolder();
    gSettings.setPathsForTesting(folder.c_str(), "");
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
        // The same child signed in elsewhere, from the same file, saving after this one.
        Player elsewhere;
        elsewhere.open("Fuzz");
        first.addResult(ActivityCode::TEST, 0, -1, 1, 2, 3);
        first.save();
        Player second;
        second.open("Fuzz");
        if (!sameRecord(first, second))
            std::abort();
        // Its save keeps the result saved here and adds its own after it.
        elsewhere.addResult(ActivityCode::TEST, 1, 2, 3, 4, 5);
        elsewhere.save();
        second.close();
        second.open("Fuzz");
        if (!sameRecord(elsewhere, second) ||
            second.results().size() != first.results().size() + 1 ||
            std::memcmp(second.results().data(), first.results().data(),
                        first.results().size() * sizeof(TestResult)) != 0)
            std::abort();

        // The file is made anew from the input meanwhile: a save keeps every result of both.
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(data, 1, size, file);
            std::fclose(file);
        }
        Player anew;
        anew.open("Fuzz");
        std::vector<TestResult> expected = anew.results();
        second.addResult(ActivityCode::TEST, 2, 3, 4, 5, 6);
        for (const TestResult& mine : second.results())
            if (!holds(expected, mine))
                expected.push_back(mine);
        second.save();
        anew.close();
        anew.open("Fuzz");
        for (const TestResult& result : expected)
            if (!holds(anew.results(), result))
                std::abort();
    }
    listPlayers(true);
    return 0;
}
