// Two classroom machines and a teacher's export on one data folder: two processes sign children
// in, let them take a test (the record in memory while the other machine saves) and save the
// result, some children their own and one child signed in on both machines, while a third
// process lists the players and exports the report over and over. Afterwards every player file
// must be a whole record, every result a process was told was saved must be in it exactly once,
// and no sign-in may have hung (a sign-in or save that takes a minute ends its process).
//
// Both run on one local folder, and on two network mounts of one folder (LoopbackMount.h), where
// locks do not reach from one machine to the other and each mount's view of the folder lags.
//
// A machine may also be paused (SIGSTOP) at random moments for up to fifteen seconds, longer
// than another machine waits for its lock (VT_SHARED_PAUSES=1, tools/proof.sh): a result either
// machine was told was saved must still be the child's, in the player file or pending beside it.
//
// A network mount keeps a file that was open while it was replaced or removed as a hidden
// ".fuse_hidden…" file until the close reaches the server, which comes a moment after the
// process that closed it ends; the folder is judged once those moments are over, and each
// process checks before it ends that it holds no file of the folder open.
//
// The suite runs a few dozen tests per machine; VT_SHARED_ROUNDS (tools/proof.sh) the long run.
#include "players/PendingResults.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Report.h"
#include "players/Settings.h"

#include "FaultRounds.h"
#include "LoopbackMount.h"
#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/wait.h>

namespace {

constexpr int kMachines = 2;
constexpr unsigned kHungAfterSeconds = 60;
// A machine may be paused for longer than a sign-in or save may take.
unsigned hungAfterSeconds() {
    return std::getenv("VT_SHARED_PAUSES") ? 10 * kHungAfterSeconds : kHungAfterSeconds;
}

// How many descriptors of this process lead into `folder` (files it has left open there).
long openFilesIn(const std::string& folder) {
    long open = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        open += !error && target.rfind(folder + "/", 0) == 0 ? 1 : 0;
    }
    return open;
}

std::string childName(int machine, long round) {
    if (round % 2 == 0)
        return "Shared"; // signed in on both machines
    return "Own" + std::to_string(machine) + "-" + std::to_string(round / 2 % 3);
}

TestResult resultOf(int machine, long round) {
    return {ActivityCode::TEST,
            uint32_t(machine) << 24 | uint32_t(round),
            machine,
            int32_t(round % 23),
            22,
            int32_t(round)};
}

// One machine: each round a child signs in, takes a test and saves; a save refused (a busy or
// unreadable file) is tried once more, as signing out does. Each saved result goes on a line of
// `told`; refusals, and sign-ins that could not read the file, are counted on the last line.
[[noreturn]] void takeTests(const std::string& folder, int machine, long rounds,
                            const std::string& told) {
    // A machine of its own where this account may make one: another host name, so each judges
    // the other's locks as another machine's, as two classroom computers do.
    const std::string host = "machine-" + std::to_string(machine);
    if (::unshare(CLONE_NEWUTS) == 0 && ::sethostname(host.c_str(), host.size()) != 0) {
        // It keeps the host name it had: both machines then share one name.
    }
    gSettings.setPathsForTesting(folder.c_str(), "");
    AlertRecorder quiet;
    std::mt19937 random{unsigned(machine)};
    std::uniform_int_distribution<int> testTime(0, 2000);
    const int log = ::open(told.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    long refused = 0, unreadable = 0;
    for (long round = 0; round < rounds; ++round) {
        Player player;
        ::alarm(hungAfterSeconds());
        const PlayerOpened opened = player.open(childName(machine, round).c_str());
        unreadable += opened == PlayerOpened::Unreadable ? 1 : 0;
        ::alarm(0);
        std::this_thread::sleep_for(std::chrono::microseconds(testTime(random)));
        addResult(player, resultOf(machine, round));
        ::alarm(hungAfterSeconds());
        const bool saved = player.save() || player.save();
        player.close();
        ::alarm(0);
        if (saved) {
            const std::string line = std::to_string(round) + "\n";
            tell(log, line.data(), line.size());
        } else {
            ++refused;
        }
    }
    const std::string last = "refused " + std::to_string(refused) + " " +
                             std::to_string(unreadable) + " " +
                             std::to_string(openFilesIn(folder)) + "\n";
    tell(log, last.data(), last.size());
    ::_exit(0);
}

// The teacher: lists the players and exports all of them until `stop` is closed. Tells how
// many lists and exports it made, and how many of each went wrong.
[[noreturn]] void listAndExport(const std::string& folder, const std::string& reportFolder,
                                int stop, const std::string& told) {
    gSettings.setPathsForTesting(folder.c_str(), "");
    AlertRecorder quiet;
    long lists = 0, strangeNames = 0, exports = 0, failedExports = 0;
    for (pollfd waiting{stop, POLLIN, 0}; ::poll(&waiting, 1, 0) == 0;) {
        ::alarm(hungAfterSeconds());
        const std::vector<String> names = listPlayersIn(folder.c_str(), false);
        ++lists;
        for (const String& name : names) {
            const std::string text = name.text();
            if (text != "Shared" && text.rfind("Own", 0) != 0)
                ++strangeNames;
        }
        FileSpec report;
        report.setFromPath((reportFolder + "/VT Report.txt").c_str());
        if (!report.exists())
            report.createFile(fourCharCode("TEXT"), fourCharCode("VTAP"));
        ++exports;
        if (!report.open(true) || !writeReportFor(names, report))
            ++failedExports;
        ::alarm(0);
    }
    std::ofstream(told) << lists << " " << strangeNames << " " << exports << " " << failedExports
                        << " " << openFilesIn(folder);
    ::_exit(0);
}

// Stops one machine or the other now and then, for up to fifteen seconds, until `stop` closes;
// tells how many pauses it made on stdout.
[[noreturn]] void pauseAtRandom(const pid_t (&machines)[kMachines], int stop) {
    std::mt19937 random{20261217};
    std::uniform_int_distribution<int> gap(0, 3000), length(0, 15000), which(0, kMachines - 1);
    long pauses = 0;
    auto stopped = [&](int ms) {
        pollfd waiting{stop, POLLIN, 0};
        return ::poll(&waiting, 1, ms) != 0;
    };
    while (!stopped(gap(random))) {
        const pid_t machine = machines[which(random)];
        if (::kill(machine, SIGSTOP) != 0)
            continue; // that machine is done
        ++pauses;
        stopped(length(random));
        ::kill(machine, SIGCONT);
    }
    printFigures("%ld random pauses of up to 15 s", pauses);
    ::_exit(0);
}

// Hidden files of a network mount (".fuse_hidden…") that went when their close reached the
// server; waits for those closes, a minute at most. A process that kept a file open would show
// in its own count instead (openFilesIn).
void waitForHiddenFilesToGo(const std::string& folder) {
    for (int tries = 0; tries < 1200; ++tries) {
        bool hidden = false;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            hidden = hidden || entry.path().filename().string().rfind(".fuse_hidden", 0) == 0;
        if (!hidden)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

struct StoredResults {
    bool whole = false;
    std::string name;
    std::vector<TestResult> results;
};

StoredResults readPlayerFile(const std::string& path) {
    const std::string bytes = readBytes(path);
    StoredResults stored;
    if (bytes.size() < size_t(kPlayerHeaderBytes))
        return stored;
    auto integer = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    const uint32_t count = integer(44);
    stored.whole = bytes.size() == size_t(kPlayerHeaderBytes) + size_t(count) * kTestResultBytes;
    stored.name = std::string(bytes.c_str(), ::strnlen(bytes.c_str(), kPlayerNameBytes));
    for (uint32_t i = 0; stored.whole && i < count; ++i) {
        const size_t at = kPlayerHeaderBytes + i * kTestResultBytes;
        stored.results.push_back({integer(at), integer(at + 4), int32_t(integer(at + 8)),
                                  int32_t(integer(at + 12)), int32_t(integer(at + 16)),
                                  int32_t(integer(at + 20))});
    }
    return stored;
}

struct ResultOrder {
    bool operator()(const TestResult& a, const TestResult& b) const {
        return std::tie(a.activity, a.finishedAt, a.list, a.correct, a.attempted, a.elapsedMs) <
               std::tie(b.activity, b.finishedAt, b.list, b.correct, b.attempted, b.elapsedMs);
    }
};
using Results = std::multiset<TestResult, ResultOrder>;

// Runs both machines, each on its own view of the folder (`machineFolders`), and the teacher on
// `teacherFolder`, then checks the folder itself (`folder`) and prints the figures under `label`.
void runTwoMachines(const std::string& label, const std::string& folder,
                    const std::string (&machineFolders)[kMachines],
                    const std::string& teacherFolder, long rounds) {
    TempFolder logs;
    const auto started = std::chrono::steady_clock::now();

    pid_t machines[kMachines];
    for (int m = 0; m < kMachines; ++m) {
        machines[m] = ::fork();
        ASSERT_GE(machines[m], 0);
        if (machines[m] == 0)
            takeTests(machineFolders[m], m + 1, rounds, logs / ("machine" + std::to_string(m + 1)));
    }
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t teacher = ::fork();
    ASSERT_GE(teacher, 0);
    if (teacher == 0) {
        ::close(stop[1]);
        listAndExport(teacherFolder, logs.makeFolder("report"), stop[0], logs / "teacher");
    }
    // Random pauses of either machine, each up to fifteen seconds: longer than the other waits
    // for a lock it holds.
    pid_t pauser = -1;
    if (std::getenv("VT_SHARED_PAUSES")) {
        pauser = ::fork();
        ASSERT_GE(pauser, 0);
        if (pauser == 0) {
            ::close(stop[1]);
            pauseAtRandom(machines, stop[0]);
        }
    }
    ::close(stop[0]);

    for (pid_t machine : machines) {
        int status = 0;
        ::waitpid(machine, &status, 0);
        EXPECT_TRUE(WIFEXITED(status))
            << "a machine hung or crashed, signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    ::close(stop[1]);
    int status = 0;
    ::waitpid(teacher, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the export hung or crashed";
    if (pauser > 0)
        ::waitpid(pauser, nullptr, 0);
    waitForHiddenFilesToGo(folder);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    // What each machine was told was saved, by player name.
    std::map<std::string, Results> told;
    long saved = 0, refused = 0, unreadable = 0;
    for (int m = 1; m <= kMachines; ++m) {
        std::ifstream log(logs / ("machine" + std::to_string(m)));
        for (std::string word; log >> word;) {
            if (word == "refused") {
                long more = 0, unread = 0, open = -1;
                log >> more >> unread >> open;
                refused += more;
                unreadable += unread;
                EXPECT_EQ(open, 0) << "machine " << m << " kept files of the folder open";
            } else {
                const long round = std::stol(word);
                told[childName(m, round)].insert(resultOf(m, round));
                ++saved;
            }
        }
    }
    long lists = 0, strangeNames = -1, exports = 0, failedExports = -1, teacherOpen = -1;
    std::ifstream(logs / "teacher") >> lists >> strangeNames >> exports >> failedExports >>
        teacherOpen;
    EXPECT_EQ(teacherOpen, 0) << "the teacher's process kept files of the folder open";

    long lost = 0, duplicated = 0, damaged = 0, files = 0, pendingLeft = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (isPendingName(file.c_str())) {
            ++pendingLeft; // a test whose save a pause undid, kept for the next save
            continue;
        }
        ASSERT_EQ(file.substr(file.size() - 4), ".vtp") << "left in the folder: " << file;
        ++files;
        const StoredResults stored = readPlayerFile(entry.path().string());
        EXPECT_TRUE(stored.whole) << file;
        EXPECT_EQ(stored.name + ".vtp", file);
        damaged += stored.whole ? 0 : 1;
        const Results inFile(stored.results.begin(), stored.results.end());
        for (const TestResult& r : inFile)
            duplicated += inFile.count(r) > 1 ? 1 : 0;
        FileSpec playerFile;
        playerFile.setFromPath(entry.path().c_str());
        Results kept = inFile;
        for (const PendingResult& pending : readPendingResults(playerFile))
            kept.insert(pending.result);
        for (const TestResult& r : told[stored.name]) {
            const bool missing = kept.count(r) == 0;
            lost += missing ? 1 : 0;
            EXPECT_FALSE(missing) << stored.name << " lost the result of machine "
                                  << (r.finishedAt >> 24) << ", round " << (r.finishedAt & 0xFFFFFF)
                                  << " of " << inFile.size();
        }
        told.erase(stored.name);
    }
    for (const auto& [name, results] : told)
        lost += long(results.size()); // a whole player file is gone
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(strangeNames, 0);
    EXPECT_GT(saved, 0);

    printFigures("%s: %ld tests each in %.1f s; %ld results saved, %ld saves refused and said (%ld "
                 "sign-ins found the file unreadable); teacher: %ld lists, %ld exports (%ld said "
                 "they were incomplete); %ld files, %ld damaged, %ld duplicated, %ld lost, %ld "
                 "tests still pending",
                 label.c_str(), rounds, seconds, saved, refused, unreadable, lists, exports,
                 failedExports, files, damaged, duplicated, lost, pendingLeft);
}

} // namespace

TEST(SharedFolderTest, TwoMachinesAndAnExportOnOneFolderLoseNothingTheyReportedSaved) {
    TempFolder data;
    const std::string views[kMachines] = {data.path(), data.path()};
    runTwoMachines("one folder, two machines", data.path(), views, data.path(),
                   roundsFrom("VT_SHARED_ROUNDS", 24));
}

// The same over a real network file system: each machine works through its own mount, on which
// the other's locks are not seen and the other's renames are seen late.
TEST(SharedFolderTest, TwoMachinesOnTwoNetworkMountsOfOneFolderLoseNothing) {
    TempFolder data, work;
    LoopbackMount network(data.path(), work.path());
    if (!network.ready())
        GTEST_SKIP() << "no network mount on this machine: " << network.why();
    const std::string views[kMachines] = {network.mount(0), network.mount(1)};
    runTwoMachines("one folder on two network mounts, two machines", data.path(), views,
                   network.mount(0), roundsFrom("VT_SHARED_ROUNDS", 24));
}
