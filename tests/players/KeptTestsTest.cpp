// The kept-tests file beside each player file: written and read back exactly beside an unchanged
// player file, damage read as far as it is whole, a later version's file and anything planted
// under the name left alone.

#include "players/KeptTests.h"
#include "players/AnswersExport.h"
#include "players/PendingResults.h"

#include "foundation/Clock.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Progress.h"
#include "players/Settings.h"

#include "PlayerFileBytes.h"
#include "TempFolder.h"

#include "support/AlertRecorder.h"
#include "support/ChildProcess.h"
#include "support/PlayerPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const uint32_t kMonday = packDateTime(2026, 11, 14, 10, 30, 0);
const uint32_t kTuesday = packDateTime(2026, 11, 15, 9, 5, 12);

// A test on a teacher's list whose name and words hold what must survive the trip: Latin-1
// letters, a tab, a backslash.
KeptTest weekTwelve() {
    KeptTest test{kMonday, KeptKind::TeacherList, "k1a2", "Week 12: caf\xE9\t\\ words", 1, 2, 8123,
                  {}};
    test.answers = {{kMonday, 0, "caf\xE9", "cafe", false}, {kMonday, 0, "night", "NIGHT", true}};
    return test;
}

KeptTest retest() {
    KeptTest test{kTuesday, KeptKind::Retest, "-1", "Pre-Test", 0, 1, 4000, {}};
    test.answers = {{kTuesday, 0, "leaves", "leafs", false}};
    return test;
}

const std::string kWeekTwelveLines = "T\t" + std::to_string(kMonday) +
                                     "\tlist\tk1a2\tWeek 12: caf\\xE9\\t\\\\ words\t1\t2\t8123\n"
                                     "A\t0\tcaf\\xE9\tcafe\n"
                                     "A\t1\tnight\tNIGHT\n";

// Eight practice rounds of four answers: a file larger than the size limit below.
std::vector<KeptTest> practiceRounds() {
    std::vector<KeptTest> rounds;
    for (uint32_t i = 0; i < 8; ++i) {
        const uint32_t when = kTuesday + i + 1;
        rounds.push_back({when, KeptKind::Practice, "Practice", "Practice", 3, 4, 6000, {}});
        for (const char* typed : {"cake", "kake", "cake", "cake"})
            rounds.back().answers.push_back({when, 0, "cake", typed, typed[0] == 'c'});
    }
    return rounds;
}

long pendingFilesIn(const std::string& folder) {
    return long(std::count_if(fs::directory_iterator(folder), {}, [](const auto& entry) {
        return entry.path().extension() == ".pending";
    }));
}

class Kept : public ::testing::Test {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }

    std::vector<KeptTest> read(KeptRead expected) {
        FileSpec file;
        file.setFromPath((data / "Anna.kept").c_str());
        std::vector<KeptTest> tests;
        EXPECT_EQ(readKeptTests(file, tests), expected);
        return tests;
    }
    // Anna, signed in, keeps `test` as the assessment does. Whether it reached the file.
    bool keep(const KeptTest& test) {
        Player anna;
        anna.open("Anna");
        const bool kept = anna.keepTest(test);
        anna.close();
        return kept;
    }

    TempFolder data;
};

} // namespace

TEST(KeptFileName, TakesThePlayerFilesPlaceWithAnotherExtension) {
    EXPECT_STREQ(keptFileNameFor("Anna.vtp").text(), "Anna.kept");
    EXPECT_STREQ(keptFileNameFor("A．B.VTP").text(), "A．B.kept");
}

TEST_F(Kept, TestsAreWrittenBesideAnUnchangedPlayerFileAndReadBackExactly) {
    Player anna;
    anna.open("Anna");
    add(anna, {ActivityCode::TEST, kMonday, 3, 5, 6, 1000});
    anna.save();
    const std::string vtp = readBytes(data / "Anna.vtp");
    EXPECT_EQ(vtp, header("Anna", 0, 0, ActivityCode::PATN, 1) +
                       record({ActivityCode::TEST, kMonday, 3, 5, 6, 1000}));

    ASSERT_TRUE(anna.keepTest(weekTwelve()));
    EXPECT_EQ(readBytes(data / "Anna.kept"), std::string("VT Kept 1\n") + kWeekTwelveLines);
    ASSERT_TRUE(anna.keepTest(retest()));
    const std::vector<KeptTest> both = {weekTwelve(), retest()};
    EXPECT_EQ(anna.keptTests(), both);
    anna.close();

    EXPECT_EQ(readBytes(data / "Anna.vtp"), vtp);
    EXPECT_EQ(read(KeptRead::Read), both);
    const std::vector<String> listed = listPlayersIn(data.path().c_str(), false);
    ASSERT_EQ(listed.size(), 1u);

    // The teacher's stay in memory; deleting Anna takes her kept tests with her.
    Player teacher;
    teacher.open("Teacher");
    EXPECT_TRUE(teacher.keepTest(retest()));
    EXPECT_EQ(teacher.keptTests(), std::vector<KeptTest>{retest()});
    teacher.close();
    anna.openForReading("Anna");
    EXPECT_TRUE(anna.remove());
    EXPECT_TRUE(fs::is_empty(data.path()));
}

TEST_F(Kept, ADamagedFileIsReadAsFarAsItIsWholeAndALaterVersionsIsLeftAlone) {
    const std::string head = "VT Kept 1\n";
    const std::string dogTest = "T\t7\tpractice\t3\tLesson 4\t1\t1\t900\nA\t1\tdog\tdog\n";
    const KeptTest dog{7,   KeptKind::Practice,          "3", "Lesson 4", 1, 1,
                       900, {{7, 0, "dog", "dog", true}}};
    KeptTest weekNoAnswers = weekTwelve();
    weekNoAnswers.answers.clear();
    KeptTest weekFirstAnswer = weekTwelve();
    weekFirstAnswer.answers.pop_back();
    const std::string& week = kWeekTwelveLines;
    const std::string weekLine = week.substr(0, week.find('\n') + 1);
    struct Case {
        const char* what;
        std::string bytes;
        KeptRead read;
        std::vector<KeptTest> tests;
    } cases[] = {
        {"last line cut",
         head + week.substr(0, week.size() - 3),
         KeptRead::Read,
         {weekFirstAnswer}},
        {"a bad answer line",
         head + weekLine + "A\t2\tcaf\\xE9\tcafe\n" + "A\t1\tnight\tNIGHT\n",
         KeptRead::Read,
         {[] {
             KeptTest t = weekTwelve();
             t.answers.erase(t.answers.begin());
             return t;
         }()}},
        // The answers of a test line that is no longer whole belong to no test.
        {"zeros over a test line",
         head + dogTest + std::string(20, '\0') + "\n" + week.substr(weekLine.size()),
         KeptRead::Read,
         {dog}},
        {"an unknown kind",
         head + "T\t7\tquiz\t3\tx\t1\t1\t9\nA\t1\tdog\tdog\n" + dogTest,
         KeptRead::Read,
         {dog}},
        {"answers before any test",
         head + "A\t1\tdog\tdog\n" + weekLine,
         KeptRead::Read,
         {weekNoAnswers}},
        {"a test line cut short", head + "T\t7\tlist\tk\n" + dogTest, KeptRead::Read, {dog}},
        {"empty", "", KeptRead::Damaged, {}},
        {"not ours", "VT Answers 1\n" + dogTest, KeptRead::Damaged, {}},
        {"later version", "VT Kept 2\n" + dogTest, KeptRead::Unreadable, {}},
    };
    keep(retest()); // Anna's file is there: a new player would start without the damage
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.write("Anna.kept", c.bytes);
        EXPECT_EQ(read(c.read), c.tests);

        // The next kept test keeps what was whole; a later version's file is left as it is.
        AlertRecorder alerts;
        EXPECT_EQ(keep(retest()), c.read != KeptRead::Unreadable);
        if (c.read == KeptRead::Unreadable) {
            EXPECT_EQ(readBytes(data / "Anna.kept"), c.bytes);
            EXPECT_EQ(alerts.boxes().size(), 1u);
        } else {
            std::vector<KeptTest> expected = c.tests;
            expected.push_back(retest());
            EXPECT_EQ(read(KeptRead::Read), expected);
            EXPECT_TRUE(alerts.boxes().empty());
        }
    }
}

// A kept test whose save failed waits beside the player file, not in memory alone: the program
// may end before it saves again. Every read shows it and writes nothing; the next kept test
// brings it into the file, once, and its pending file goes.
TEST_F(Kept, ATestWhoseSaveFailedOutlivesTheProgramAndGoesInWithTheNextKeptTest) {
    const std::vector<KeptTest> earlier = practiceRounds();
    const struct {
        const char* what;
        bool folderUnderTheName; // in place of the file until the next test
        ChildConditions conditions;
    } cases[] = {
        {"a folder has the file's name", true, {}},
        {"the disc is full", false, {.maxFileBytes = 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(data.path()))
            fs::remove_all(entry.path());
        Player().open("Anna");
        const std::string keptPath = data.write("Anna.kept", keptTestsText(earlier));
        ASSERT_GT(fs::file_size(keptPath), size_t(600));
        if (c.folderUnderTheName) {
            fs::remove(keptPath);
            fs::create_directory(keptPath);
        }

        const std::string seen = runInChild(c.conditions, [&] {
            AlertRecorder alerts;
            Player anna;
            anna.open("Anna");
            const bool kept = anna.keepTest(weekTwelve());
            anna.close();
            return std::string(kept ? "kept" : "not kept") + ", said " +
                   std::to_string(alerts.boxes().size());
        });
        EXPECT_EQ(seen, "not kept, said 1");

        // The progress window, the PDF and the answers export show it; reading writes nothing.
        Player reader;
        ASSERT_TRUE(reader.openForReading("Anna"));
        const std::vector<KeptTest> shown = reader.keptTests();
        reader.close();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), weekTwelve()), 1);
        const platform::ChildProgress child = childProgress(String("Anna"));
        EXPECT_EQ(child.listTestsTaken, 1);
        EXPECT_EQ(child.lastListName, weekTwelve().listName);
        EXPECT_EQ(pendingFilesIn(data.path()), 1);

        if (c.folderUnderTheName) {
            fs::remove(keptPath);
            data.write("Anna.kept", keptTestsText(earlier));
        }
        std::vector<KeptTest> expected = earlier;
        expected.push_back(weekTwelve());
        EXPECT_EQ(read(KeptRead::Read), earlier) << "read, not written";
        EXPECT_TRUE(keep(retest()));
        expected.push_back(retest());
        EXPECT_EQ(read(KeptRead::Read), expected);
        EXPECT_EQ(pendingFilesIn(data.path()), 0);
    }
}

// A kept test's pending file as a save finds it: what a keep writes is read back exactly; a
// damaged or hostile one holds nothing and is left where it is, never merged; no built-in result
// is read from one. Deleting the player takes every pending file, whole or not.
TEST_F(Kept, APendingFileIsReadWholeOrNotAtAllAndGoesWithThePlayer) {
    Player().open("Anna");
    FileSpec annaFile;
    annaFile.setFromPath((data / "Anna.vtp").c_str());
    const std::string m = std::to_string(kMonday);
    const std::string head = "VT Pending 1\n";
    const std::string testLine =
        "K\t" + m + "\tlist\tk1a2\tWeek 12: caf\\xE9\\t\\\\ words\t1\t2\t8123\n";
    const std::string answerLines =
        "A\t" + m + "\t0\t0\tcaf\\xE9\tcafe\n" + "A\t" + m + "\t0\t1\tnight\tNIGHT\n";
    ASSERT_TRUE(writePendingKept(annaFile, weekTwelve()));
    for (const auto& entry : fs::directory_iterator(data.path()))
        if (entry.path().extension() == ".pending") {
            EXPECT_EQ(readBytes(entry.path()), head + testLine + answerLines);
            fs::remove(entry.path());
        }

    const std::string whole = head + testLine + answerLines;
    const std::vector<KeptTest> holdsTheTest = {weekTwelve()}, holdsNothing;
    const struct {
        const char* what;
        std::string bytes;
        std::vector<KeptTest> holds;
    } cases[] = {
        {"as a keep writes it", whole, holdsTheTest},
        {"a line of a later version", head + testLine + "X\tnew\n" + answerLines, holdsTheTest},
        {"the answers first", head + answerLines + testLine, holdsTheTest},
        {"a second test line", whole + "R\t1\t" + m + "\t3\t5\t6\t1000\n", holdsTheTest},
        {"cut short", whole.substr(0, whole.size() - 1), holdsNothing},
        {"a damaged answer", head + testLine + "A\t" + m + "\t0\t2\tx\ty\n", holdsNothing},
        {"an unknown kind", head + "K\t" + m + "\tquiz\tk\tn\t1\t2\t3\n", holdsNothing},
        {"a field too many", head + "K\t" + m + "\tlist\tk\tn\t1\t2\t3\t4\n", holdsNothing},
        {"an escape no save writes", head + "K\t" + m + "\tlist\tk\\q\tn\t1\t2\t3\n", holdsNothing},
        {"zeros over the test line",
         head + std::string(testLine.size() - 1, '\0') + "\n" + answerLines, holdsNothing},
        {"answers alone", head + answerLines, holdsNothing},
        {"no header", testLine + answerLines, holdsNothing},
    };
    const std::string planted = data / ".Anna.vtp.0123456789abcdef.pending";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.write(".Anna.vtp.0123456789abcdef.pending", c.bytes);
        std::vector<KeptTest> pending;
        for (const PendingKept& each : readPendingKept(annaFile))
            pending.push_back(each.test);
        EXPECT_EQ(pending, c.holds);
        EXPECT_TRUE(readPendingResults(annaFile).empty());

        EXPECT_TRUE(keep(retest()));
        std::vector<KeptTest> expected = c.holds;
        expected.push_back(retest());
        EXPECT_EQ(read(KeptRead::Read), expected);
        EXPECT_EQ(pendingFilesIn(data.path()), c.holds.empty() ? 1 : 0)
            << "merged and removed, or left alone";
        fs::remove(data / "Anna.kept");
        fs::remove(planted);
    }

    data.write(".Anna.vtp.0123456789abcdef.pending", whole);
    data.write(".Anna.vtp.fedcba9876543210.pending", head + answerLines);
    Player anna;
    ASSERT_TRUE(anna.openForReading("Anna"));
    EXPECT_EQ(anna.keptTests(), holdsTheTest);
    EXPECT_TRUE(anna.remove());
    EXPECT_TRUE(fs::is_empty(data.path()));
}

TEST_F(Kept, SomethingPlantedUnderTheNameIsNeitherFollowedNorWrittenOver) {
    data.write("outside/target", "secret\n");
    const struct {
        const char* what;
        std::function<void(const std::string&)> plant;
    } planted[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }},
        {"a link to a kept file",
         [&](const std::string& path) {
             data.write("outside/target", "VT Kept 1\n");
             fs::create_symlink(data / "outside/target", path);
         }},
        {"a folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    Player().open("Anna"); // a new player would start without what was planted
    for (const auto& p : planted) {
        SCOPED_TRACE(p.what);
        const std::string path = data / "Anna.kept";
        p.plant(path);
        const fs::file_type before = fs::symlink_status(path).type();
        const std::string target = readBytes(data / "outside/target");
        EXPECT_TRUE(read(KeptRead::Unreadable).empty());

        AlertRecorder alerts;
        Player anna;
        anna.open("Anna");
        EXPECT_FALSE(anna.keepTest(retest()));
        EXPECT_EQ(anna.keptTests(), std::vector<KeptTest>{retest()}) << "kept in memory";
        EXPECT_FALSE(anna.save()) << "still not written";
        anna.close();
        ASSERT_EQ(alerts.boxes().size(), 1u) << "said once";
        EXPECT_NE(alerts.boxes()[0].text.find("\"Anna\""), std::string::npos);
        EXPECT_EQ(readBytes(data / "outside/target"), target);
        EXPECT_EQ(fs::symlink_status(path).type(), before) << "left as it was";
        fs::remove_all(path);
    }
}

// The export lists a teacher's list's answers under the list's name and a retest's as a retest
// of its list, in time order among the answers file's.
TEST(KeptExport, ATeachersListsAnswersAreRowsUnderTheListsName) {
    const std::vector<Answer> answers = {{kMonday, 0, "cake", "kake", false},
                                         {kTuesday + 64, kPreTestList, "cake", "cak", false}};
    KeptTest week = weekTwelve();
    week.finishedAt = kTuesday;
    for (Answer& answer : week.answers)
        answer.finishedAt = kTuesday;
    EXPECT_EQ(answerRows("Jo", answers, {week, retest()}),
              "Jo\t2026-12-14 10:30:00\t#1\tcake\t\"kake\"\tno\r\n"
              "Jo\t2026-12-15 09:05:12\tWeek 12: caf\xE9\\t\\\\ words\tcaf\xE9\t\"cafe\"\tno\r\n"
              "Jo\t2026-12-15 09:05:12\tWeek 12: caf\xE9\\t\\\\ words\tnight\t\"NIGHT\"\tyes\r\n"
              "Jo\t2026-12-15 09:05:12\tRetest: Pre-Test\tleaves\t\"leafs\"\tno\r\n"
              "Jo\t2026-12-15 09:06:12\tPre-Test\tcake\t\"cak\"\tno\r\n"
              "Jo\tMost often wrong\t\tcake (2)\t\t\r\n");
}
