// A machine paused in the middle of a save (a laptop lid closed, a process stopped) for longer
// than a lock is waited for loses nobody's result. Two machines, each a real process in a host
// name of its own working through its own network mount of one folder, save the same child: the
// first is stopped with SIGSTOP at one step of its save of the player file, the answers file or
// the kept-tests file; the second takes that lock over and saves; the first goes on (SIGCONT).
// Every result and kept test either machine made is then the child's exactly once, and the next
// save puts all of them, with their answers, in the files themselves. Nothing waits on time: the
// pause lasts exactly as long as the second machine's save, and the second machine's wait for the
// lock is counted in tries, not seconds.
#include "players/Answers.h"
#include "players/KeptTests.h"
#include "players/Player.h"
#include "players/Settings.h"

#include "FaultRounds.h"
#include "LoopbackMount.h"
#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"
#include "support/PlayerPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <csignal>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kHungAfterSeconds = 60;
using Step = FileSpec::SaveStep;

const TestResult kEarlier{ActivityCode::TEST, 0x11111111u, kPreTestList, 18, 22, 95260};
const TestResult kPaused{ActivityCode::TEST, 0x22222222u, 3, 20, 22, 61000};
const TestResult kOther{ActivityCode::TEST, 0x33333333u, 4, 7, 22, 120000};
const TestResult kLater{ActivityCode::TEST, 0x44444444u, 5, 21, 22, 80000};

// The test on a teacher's list the child took on the same machine just before.
KeptTest keptWith(const TestResult& result) {
    return {result.finishedAt - 60,
            KeptKind::TeacherList,
            "week12",
            "Week 12",
            1,
            2,
            9000,
            {{result.finishedAt - 60, 0, "night", "nite", false},
             {result.finishedAt - 60, 0, "light", "light", true}}};
}

const char* stepName(Step step) {
    switch (step) {
    case Step::LockTaken:
        return "after taking the lock";
    case Step::Read:
        return "after reading";
    case Step::TemporaryWritten:
        return "after writing the temporary";
    case Step::BeforeRename:
        return "before the rename";
    case Step::AfterRename:
        return "after the rename";
    }
    return "?";
}

bool endsWith(const char* text, const char* end) {
    const size_t length = std::strlen(text), endLength = std::strlen(end);
    return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

// A machine of its own: another host name, so each judges the other's locks as another
// machine's. False where this account may not make one.
bool becomeAnotherMachine(const char* host) {
    return ::unshare(CLONE_NEWUTS) == 0 && ::sethostname(host, std::strlen(host)) == 0;
}

// One machine signs Anna in through `folder`, takes a test on a teacher's list (kept at once) and
// a built-in test and saves; exits 0 when told both were saved, 1 when told one was not, 2 when
// it could not become a machine of its own. `stopAt` (a step of the save of the file ending in
// `stopIn`) stops the process there once.
[[noreturn]] void takeTest(const std::string& folder, const char* host, const TestResult& result,
                           const char* stopIn, const Step* stopAt) {
    if (!becomeAnotherMachine(host))
        ::_exit(2);
    gSettings.setPathsForTesting(folder.c_str(), "");
    AlertRecorder quiet;
    // The other machine's lock is waited out in tries alone: its holder is stopped for good.
    FileSpec::setBusyPauseForTesting([] {});
    FileSpec::setForeignLockPausesForTesting(20);
    if (stopAt != nullptr) {
        const Step step = *stopAt;
        FileSpec::setSaveStepHookForTesting([step, stopIn](const char* path, Step reached) {
            static bool stopped = false;
            if (!stopped && reached == step && endsWith(path, stopIn)) {
                stopped = true;
                ::raise(SIGSTOP);
            }
        });
    }
    ::alarm(kHungAfterSeconds);
    Player anna;
    anna.open("Anna");
    const bool kept = anna.keepTest(keptWith(result));
    addResult(anna, result);
    anna.addAnswers({{result.finishedAt, result.list, "cake", "kake", false},
                     {result.finishedAt, result.list, "ship", "ship", true}});
    const bool saved = anna.save() && kept;
    anna.close();
    ::_exit(saved ? 0 : 1);
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

size_t countOf(const std::vector<TestResult>& results, const TestResult& wanted) {
    return size_t(std::count_if(results.begin(), results.end(), [&](const TestResult& r) {
        return r.finishedAt == wanted.finishedAt && r.list == wanted.list &&
               r.correct == wanted.correct && r.elapsedMs == wanted.elapsedMs;
    }));
}

size_t keptOf(const std::vector<KeptTest>& tests, const TestResult& result) {
    return size_t(std::count(tests.begin(), tests.end(), keptWith(result)));
}

size_t answersOf(const std::vector<Answer>& answers, const TestResult& test) {
    return size_t(std::count_if(answers.begin(), answers.end(), [&](const Answer& a) {
        return a.finishedAt == test.finishedAt && a.list == test.list;
    }));
}

size_t occurrences(const std::string& bytes, const std::string& part) {
    size_t count = 0;
    for (size_t at = bytes.find(part); at != std::string::npos; at = bytes.find(part, at + 1))
        ++count;
    return count;
}

size_t pendingFilesIn(const std::string& folder) {
    return size_t(std::count_if(fs::directory_iterator(folder), {}, [](const auto& entry) {
        return entry.path().extension() == ".pending";
    }));
}

} // namespace

TEST(PausedSaveTest, AMachinePausedAtAnyStepOfASaveLosesNoResult) {
    TempFolder data, work;
    LoopbackMount network(data.path(), work.path());
    if (!network.ready())
        GTEST_SKIP() << "no network mount on this machine: " << network.why();
    int round = 0;
    for (const char* file : {"Anna.vtp", "Anna.answers", "Anna.kept"}) {
        for (const Step step : {Step::LockTaken, Step::Read, Step::TemporaryWritten,
                                Step::BeforeRename, Step::AfterRename}) {
            const std::string where =
                std::string("paused ") + stepName(step) + " in the save of " + file;
            const std::string sub = "case" + std::to_string(round++);
            data.write(sub + "/Anna.vtp",
                       header("Anna", 1, 2, ActivityCode::TEST, 1) + record(kEarlier));
            data.write(sub + "/Anna.answers", answersFileText({{kEarlier.finishedAt, kEarlier.list,
                                                                "boat", "bote", false}}));
            data.write(sub + "/Anna.kept", keptTestsText({keptWith(kEarlier)}));
            const std::string first = network.mount(0) + "/" + sub;
            const std::string second = network.mount(1) + "/" + sub;

            const pid_t paused = ::fork();
            ASSERT_GE(paused, 0);
            if (paused == 0)
                takeTest(first, "machine-a", kPaused, file, &step);
            int status = 0;
            ::waitpid(paused, &status, WUNTRACED);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
                GTEST_SKIP() << "this account may not give a process a host name of its own";
            ASSERT_TRUE(WIFSTOPPED(status)) << where << ": the save never reached the step";

            const pid_t other = ::fork();
            ASSERT_GE(other, 0);
            if (other == 0)
                takeTest(second, "machine-b", kOther, file, nullptr);
            EXPECT_EQ(exitCodeOf(other), 0) << where << ": the other machine was not told saved";
            ::kill(paused, SIGCONT);
            const int pausedSaid = exitCodeOf(paused);
            EXPECT_LE(pausedSaid, 1) << where << ": the paused machine hung or crashed";

            // What the program shows of Anna now: every result once, pending or not.
            gSettings.setPathsForTesting((data / sub).c_str(), "");
            Player reader;
            ASSERT_TRUE(reader.openForReading("Anna")) << where;
            for (const TestResult& r : {kEarlier, kPaused, kOther})
                EXPECT_EQ(countOf(reader.results(), r), 1u)
                    << where << ": result " << std::hex << r.finishedAt;
            for (const TestResult& r : {kEarlier, kPaused, kOther})
                EXPECT_EQ(keptOf(reader.keptTests(), r), 1u)
                    << where << ": kept test " << std::hex << r.finishedAt;

            // The next save on either machine writes all of them into the files themselves.
            const pid_t next = ::fork();
            ASSERT_GE(next, 0);
            if (next == 0)
                takeTest(first, "machine-a", kLater, file, nullptr);
            EXPECT_EQ(exitCodeOf(next), 0) << where;
            FileSpec answersFile;
            answersFile.setFromPath((data / sub + "/Anna.answers").c_str());
            std::vector<Answer> answers;
            EXPECT_EQ(readAnswers(answersFile, answers), AnswersRead::Read) << where;
            FileSpec keptFile;
            keptFile.setFromPath((data / sub + "/Anna.kept").c_str());
            std::vector<KeptTest> kept;
            EXPECT_EQ(readKeptTests(keptFile, kept), KeptRead::Read) << where;
            for (const TestResult& r : {kPaused, kOther, kLater})
                EXPECT_EQ(answersOf(answers, r), 2u)
                    << where << ": answers of " << std::hex << r.finishedAt;
            for (const TestResult& r : {kEarlier, kPaused, kOther, kLater})
                EXPECT_EQ(keptOf(kept, r), 1u)
                    << where << ": in the kept-tests file, " << std::hex << r.finishedAt;
            EXPECT_EQ(pendingFilesIn(data / sub), 0u) << where;
            gSettings.setPathsForTesting("", "");
            const std::string bytes = readBytes(data / sub + "/Anna.vtp");
            for (const TestResult& r : {kEarlier, kPaused, kOther, kLater})
                EXPECT_EQ(occurrences(bytes, record(r)), 1u)
                    << where << ": in the player file, result " << std::hex << r.finishedAt;
            printFigures("%s: the paused machine was told %s, the other saved", where.c_str(),
                         pausedSaid == 0 ? "saved" : "not saved");
        }
    }
}
