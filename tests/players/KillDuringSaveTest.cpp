// A save cut off at any moment by SIGKILL: a child signs one player in, adds a result and saves,
// over and over, each time from what the file holds, and is killed at a random moment. After
// every kill the file must hold exactly the record before the save in flight or the one after
// it (with the tests whose saves were killed earlier, which stay pending beside the file until a
// save writes them in), and never less than the child had been told was saved. A killed save may
// leave its temporary behind; every temporary is then aged past the point where it counts as
// abandoned, so the next save that gets that far must clear it away.
//
// The suite kills a few dozen times; VT_KILL_ROUNDS=1000 (tools/proof.sh) runs the long version.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include "FaultRounds.h"
#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// The i-th result the child ever records, so any prefix of the history can be recognised.
TestResult resultNumber(uint32_t i) {
    return {ActivityCode::TEST, i, int32_t(i % 20), int32_t(i % 23), 22, int32_t(1000 + i)};
}

std::string historyOf(uint32_t count) {
    std::string bytes = header("Kim", 0, 0, ActivityCode::PATN, int32_t(count));
    for (uint32_t i = 0; i < count; ++i)
        bytes += record(resultNumber(i));
    return bytes;
}

// The number of results when `bytes` is a whole record of the child's history.
std::optional<uint32_t> historyLength(const std::string& bytes) {
    if (bytes.size() < size_t(kPlayerHeaderBytes) ||
        (bytes.size() - kPlayerHeaderBytes) % kTestResultBytes != 0)
        return std::nullopt;
    const auto count = uint32_t((bytes.size() - kPlayerHeaderBytes) / kTestResultBytes);
    if (bytes != historyOf(count))
        return std::nullopt;
    return count;
}

// The child's endless round: sign in, add the next result, save, tell the count, sign out.
[[noreturn]] void saveForEver(const std::string& folder, int toldFd) {
    gSettings.setPathsForTesting(folder.c_str(), "");
    AlertRecorder quiet; // a failed save is told in a box nobody is there to close
    for (;;) {
        Player player;
        player.open("Kim");
        const auto count = uint32_t(player.results().size());
        addResult(player, resultNumber(count));
        if (player.save()) {
            const uint32_t saved = count + 1;
            tell(toldFd, &saved, sizeof saved);
        }
        player.close();
    }
}

long pendingOf(const std::string& folder) {
    return long(std::count_if(std::filesystem::directory_iterator(folder), {},
                              [](const auto& e) { return e.path().extension() == ".pending"; }));
}

void ageIntoAbandonment(const std::string& path) {
    const timespec times[2] = {{::time(nullptr) - 11 * 60, 0}, {::time(nullptr) - 11 * 60, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

TEST(KillDuringSaveTest, EveryKillLeavesTheRecordBeforeOrAfterTheSaveInFlight) {
    const long rounds = roundsFrom("VT_KILL_ROUNDS", 40);
    TempFolder data;
    const std::string path = data / "Kim.vtp";
    std::mt19937 random(20260516);
    // A save here takes a few milliseconds (two fsyncs); the moments spread over several.
    std::uniform_int_distribution<int> moment(0, 12000);

    uint32_t onDisk = 0;
    bool made = false;
    long midSave = 0, leftTemporaries = 0, clearedTemporaries = 0;
    size_t mostTemporaries = 0;
    std::vector<std::string> aged;
    const auto started = std::chrono::steady_clock::now();
    for (long round = 0; round < rounds; ++round) {
        // A test that ended before its save was killed stays pending beside the file; the next
        // save writes it in with its own.
        const long pendingBefore = pendingOf(data.path());
        int toldFds[2];
        ASSERT_EQ(::pipe(toldFds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(toldFds[0]);
            saveForEver(data.path(), toldFds[1]);
        }
        ::close(toldFds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        uint32_t told = 0;
        for (uint32_t saved; ::read(toldFds[0], &saved, sizeof saved) == sizeof saved;)
            told = saved;
        ::close(toldFds[0]);
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            // Killed before the new player's file was made: it must then not exist at all.
            ASSERT_FALSE(made) << "the player file disappeared";
            ASSERT_EQ(told, 0u);
        } else {
            const std::optional<uint32_t> now = historyLength(readBytes(path));
            ASSERT_TRUE(now.has_value()) << "the file holds neither record";
            ASSERT_GE(*now, onDisk) << "results that were on the disc are gone";
            ASSERT_GE(*now, told) << "a result reported as saved is gone";
            ASSERT_LE(*now, std::max(told, onDisk) + 1 + uint32_t(pendingBefore))
                << "more than the save in flight and the tests pending";
            midSave += *now > std::max(told, onDisk) ? 1 : 0;
            onDisk = *now;
            made = true;
        }

        // Temporaries aged in the last round count as abandoned: a save that got to its end in
        // this round cleared them away.
        const std::vector<std::string> temporaries = temporariesOf(data.path(), "Kim.vtp");
        for (const std::string& old : aged) {
            const bool stayed =
                std::find(temporaries.begin(), temporaries.end(), old) != temporaries.end();
            ASSERT_FALSE(stayed && told > 0) << old << " outlived a whole save";
            clearedTemporaries += stayed ? 0 : 1;
        }
        for (const std::string& temporary : temporaries) {
            const bool fresh = std::find(aged.begin(), aged.end(), temporary) == aged.end();
            leftTemporaries += fresh ? 1 : 0;
            ageIntoAbandonment(temporary);
        }
        mostTemporaries = std::max(mostTemporaries, temporaries.size());
        aged = temporaries;
    }

    // One save that runs to its end clears away every abandoned temporary.
    gSettings.setPathsForTesting(data.path().c_str(), "");
    {
        AlertRecorder alerts;
        Player player;
        ASSERT_EQ(player.open("Kim"), made ? PlayerOpened::Existing : PlayerOpened::Created);
        onDisk = uint32_t(player.results().size()); // with the tests still pending
        addResult(player, resultNumber(onDisk));
        EXPECT_TRUE(player.save());
        player.close();
        EXPECT_TRUE(alerts.boxes().empty());
    }
    gSettings.setPathsForTesting("", "");
    EXPECT_EQ(readBytes(path), historyOf(onDisk + 1));
    EXPECT_TRUE(temporariesOf(data.path(), "Kim.vtp").empty());
    EXPECT_EQ(pendingOf(data.path()), 0);

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    printFigures("kill during save: %ld kills in %.1f s, history grew to %u results, %ld kills "
                 "between a save and its report, %ld left a temporary (at most %zu at once, %ld "
                 "cleared by a later save), 0 lost",
                 rounds, seconds, onDisk + 1, midSave, leftTemporaries, mostTemporaries,
                 clearedTemporaries);
}
