// The answers file beside each player file: written and read back exactly, damage read as far as
// it is whole without touching the player file, removed with its player, and the tab-separated
// export of the selected players.

#include "players/Answers.h"
#include "players/AnswersExport.h"

#include "foundation/Clock.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include "PlayerFileBytes.h"
#include "TempFolder.h"

#include "support/AlertRecorder.h"
#include "support/PlayerPrint.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// packDateTime counts months from zero: the export below prints this value as 2002-03-05 14:07:09,
// and kNov30 as 2011-11-30 09:00:59.
const uint32_t kMarch5 = packDateTime(2002, 2, 5, 14, 7, 9);
const uint32_t kNov30 = packDateTime(2011, 10, 30, 9, 0, 59);

// A test of lesson 1 whose answers hold what a child may really type: spaces before and after,
// nothing, a quote; and bytes the field itself never takes but a file must still keep apart.
std::vector<Answer> lessonOne(uint32_t finishedAt) {
    // The fields run time, list, word, typed and right, matching the file lines below, which hold
    // time, list, judged as 0 or 1, word and typed.
    return {{finishedAt, 0, "cake", "cake", true},
            {finishedAt, 0, "cake", " cake ", false},
            {finishedAt, 0, "pine", "", false},
            {finishedAt, 0, "robe", "ro\"be", false},
            {finishedAt, 0, "cute", "c\tu\\te\n\x01\xE9", false},
            {finishedAt, 0, "bite", "BITE", true}};
}

// The lines lessonOne(1) becomes: time 1, list 0, judged, word, typed, separated by tabs. In the
// typed field a tab becomes \t, a backslash becomes \\, a line end becomes \n, and the bytes 0x01
// and 0xE9 become \x01 and \xE9, so no field holds a raw tab or line end.
const char* const kLessonOneLines = "1\t0\t1\tcake\tcake\n"
                                    "1\t0\t0\tcake\t cake \n"
                                    "1\t0\t0\tpine\t\n"
                                    "1\t0\t0\trobe\tro\"be\n"
                                    "1\t0\t0\tcute\tc\\tu\\\\te\\n\\x01\\xE9\n"
                                    "1\t0\t1\tbite\tBITE\n";

// Each test gets its own empty temporary folder as the players' folder, set before the test and
// cleared after, so one test's files never reach another.
class Answers : public ::testing::Test {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }

    // Every call reuses theFile, so a reference from an earlier call now names the latest path.
    FileSpec& at(const std::string& name) {
        theFile.setFromPath((data / name).c_str());
        return theFile;
    }
    // A player with one finished test whose answers are `answers`, saved as the assessment does.
    // Whether the save kept everything.
    bool takeTest(const char* name, const std::vector<Answer>& answers) {
        Player player;
        player.open(name);
        player.addResult(ActivityCode::TEST, answers.front().finishedAt, answers.front().list, 0,
                         int32_t(answers.size()), 1000);
        player.addAnswers(answers);
        const bool saved = player.save();
        player.close();
        return saved;
    }
    // The read result is checked against expected, but the answers are returned either way, so a
    // caller can also compare what was kept.
    std::vector<Answer> read(const std::string& name, AnswersRead expected = AnswersRead::Read) {
        std::vector<Answer> answers;
        EXPECT_EQ(readAnswers(at(name), answers), expected) << name;
        return answers;
    }

    TempFolder data;
    FileSpec theFile;
};

std::vector<Answer> joined(std::vector<Answer> a, const std::vector<Answer>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Only the extension changes, whatever its letter case; the rest of the name, odd characters
// included, is kept.
TEST(AnswersFileName, TakesThePlayerFilesPlaceWithAnotherExtension) {
    EXPECT_STREQ(answersFileNameFor("Anna.vtp").text(), "Anna.answers");
    EXPECT_STREQ(answersFileNameFor("A!B!C.VTP").text(), "A!B!C.answers");
}

// ---- Written and read back

TEST_F(Answers, EachAnswerIsWrittenAsOneEscapedLineAndReadBackExactly) {
    // The file starts with the header line VT Answers 1, then has one line per answer in the order
    // given.
    ASSERT_TRUE(appendAnswers(at("Anna.answers"), lessonOne(1)));
    EXPECT_EQ(readBytes(data / "Anna.answers"), std::string("VT Answers 1\n") + kLessonOneLines);
    EXPECT_EQ(read("Anna.answers"), lessonOne(1));

    // A second test goes after the first; the pre-test's list and a real time survive the trip.
    const std::vector<Answer> second = {{kNov30, kPreTestList, "leaves", "leafs", false}};
    // A second append adds its lines after the first test's lines with no second header; the list
    // and the full packed time come back unchanged.
    ASSERT_TRUE(appendAnswers(at("Anna.answers"), second));
    EXPECT_EQ(read("Anna.answers"), joined(lessonOne(1), second));
}

TEST_F(Answers, AFinishedTestsAnswersGoBesideAnUnchangedPlayerFile) {
    ASSERT_TRUE(takeTest("Anna", lessonOne(kMarch5)));
    const std::string vtp = readBytes(data / "Anna.vtp");
    // The player file holds only its header and the one TEST result; none of the answers go into
    // it.
    EXPECT_EQ(vtp, header("Anna", 0, 0, ActivityCode::PATN, 1) +
                       record({ActivityCode::TEST, kMarch5, 0, 0, 6, 1000}));
    EXPECT_EQ(read("Anna.answers"), lessonOne(kMarch5));
    // The answers file is not taken for a player: only Anna is listed.
    const std::vector<String> listed = listPlayersIn(data.path().c_str(), false);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_STREQ(listed[0].text(), "Anna");

    // Signed in again (any letter case), the next test is added after the first.
    const std::vector<Answer> next = {{kNov30, 3, "cage", "caje", false}};
    // ANNA opens the same player as Anna, so the new answers are appended to Anna.answers.
    ASSERT_TRUE(takeTest("ANNA", next));
    EXPECT_EQ(read("Anna.answers"), joined(lessonOne(kMarch5), next));
    // Exactly two entries remain, the player file and one answers file: the other letter case made
    // no second pair.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), {}), 2);
}

TEST_F(Answers, TheTeachersAnswersLiveInMemoryOnly) {
    // A teacher's answers stay on the open player object and the save reports success, yet no
    // answers file is named and the folder stays empty; close drops them.
    Player teacher;
    teacher.open("Teacher");
    teacher.addAnswers(lessonOne(kMarch5));
    EXPECT_TRUE(teacher.save());
    EXPECT_EQ(teacher.answers(), lessonOne(kMarch5));
    FileSpec none;
    EXPECT_FALSE(teacher.answersFile(none));
    teacher.close();
    EXPECT_TRUE(teacher.answers().empty());
    EXPECT_TRUE(fs::is_empty(data.path()));
}

TEST_F(Answers, AnswersTheFolderWillNotTakeAreSaidOnceAndGoWithTheNextSave) {
    // A folder that holds something, standing where Kim.answers would go, makes the answers write
    // fail.
    AlertRecorder alerts;
    data.makeFolder("Kim.answers/in the way");
    Player kim;
    kim.open("Kim");
    kim.addResult(ActivityCode::TEST, kMarch5, 0, 1, 6, 1000);
    kim.addAnswers(lessonOne(kMarch5));
    // save returns false because the answers could not be written, though the result still reaches
    // Kim.vtp.
    EXPECT_FALSE(kim.save());
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_EQ(alerts.boxes()[0].caption, "Warning");
    EXPECT_NE(alerts.boxes()[0].text.find("\"Kim\""), std::string::npos) << alerts.boxes()[0].text;
    EXPECT_EQ(readBytes(data / "Kim.vtp").size(), 72u) << "the result is saved all the same";
    // A second failing save raises no second warning box.
    EXPECT_FALSE(kim.save());
    EXPECT_EQ(alerts.boxes().size(), 1u) << "said once";

    // Once the way is clear, the next save writes the answers that were held back, and they read
    // back whole.
    fs::remove_all(data / "Kim.answers");
    EXPECT_TRUE(kim.save());
    kim.close();
    EXPECT_EQ(read("Kim.answers"), lessonOne(kMarch5));
}

// ---- Damage

TEST_F(Answers, ADamagedFileIsReadAsFarAsItIsWholeAndNeverTouchesThePlayerFile) {
    ASSERT_TRUE(takeTest("Anna", lessonOne(kMarch5)));
    const std::string vtp = readBytes(data / "Anna.vtp");
    const auto vtpTime = fs::last_write_time(data / "Anna.vtp");
    const std::string good = readBytes(data / "Anna.answers");
    const std::string head = "VT Answers 1\n";
    // The good line that follows each damaged line: reading goes past a bad line and keeps the
    // next whole one.
    const std::string line = "7\t2\t1\tdog\tdog\n";
    const Answer dog = {7, 2, "dog", "dog", true};
    const Answer nextTest = {8, 2, "dog", "dog", true};
    std::vector<Answer> allButLast = lessonOne(kMarch5);
    allButLast.pop_back();
    // In the table, whole lines are kept and bad lines are skipped. A missing, cut or foreign
    // header gives Damaged with nothing read, and a later version number gives Unreadable.
    struct Case {
        const char* what;
        std::string bytes;
        AnswersRead read;
        std::vector<Answer> answers;
    } cases[] = {
        {"whole", good, AnswersRead::Read, lessonOne(kMarch5)},
        {"last line cut", good.substr(0, good.size() - 3), AnswersRead::Read, allButLast},
        {"zeros over a line", head + std::string(9, '\0') + "\n" + line, AnswersRead::Read, {dog}},
        {"too few fields", head + "7\t2\t1\tdog\n" + line, AnswersRead::Read, {dog}},
        {"too many fields", head + "7\t2\t1\tdog\tdog\tx\n" + line, AnswersRead::Read, {dog}},
        {"not a number", head + "7x\t2\t1\tdog\tdog\n" + line, AnswersRead::Read, {dog}},
        {"judged 2", head + "7\t2\t2\tdog\tdog\n" + line, AnswersRead::Read, {dog}},
        {"bad escape", head + "7\t2\t1\tdog\td\\q\n" + line, AnswersRead::Read, {dog}},
        {"escape cut", head + "7\t2\t1\tdog\td\\x4\n" + line, AnswersRead::Read, {dog}},
        {"CR LF ends", head + "7\t2\t1\tdog\tdog\r\n", AnswersRead::Read, {dog}},
        {"empty", "", AnswersRead::Damaged, {}},
        {"header cut", "VT Ans", AnswersRead::Damaged, {}},
        {"not ours", "hello\n" + line, AnswersRead::Damaged, {}},
        {"later version", "VT Answers 2\n" + line, AnswersRead::Unreadable, {}},
    };
    for (const Case& c : cases) {
        data.write("Anna.answers", c.bytes);
        EXPECT_EQ(read("Anna.answers", c.read), c.answers) << c.what;

        // The player's next test keeps what was whole and drops the damage; a later version's
        // file is left as it is.
        AlertRecorder alerts;
        // After a damaged file, saving the next test keeps what was read and drops the damage, so
        // the save succeeds. After an Unreadable file the save fails, the file keeps its bytes and
        // one alert is shown.
        EXPECT_EQ(takeTest("Anna", {nextTest}), c.read != AnswersRead::Unreadable) << c.what;
        if (c.read == AnswersRead::Unreadable) {
            EXPECT_EQ(readBytes(data / "Anna.answers"), c.bytes) << c.what;
            EXPECT_EQ(alerts.boxes().size(), 1u) << c.what;
        } else {
            EXPECT_EQ(read("Anna.answers"), joined(c.answers, {nextTest})) << c.what;
            EXPECT_TRUE(alerts.boxes().empty()) << c.what;
        }
        // Put the player file back as it was, so each case starts alike.
        data.write("Anna.vtp", vtp);
        // The write time is restored too, so the final check can see that reading alone leaves the
        // player file's time as it was.
        fs::last_write_time(data / "Anna.vtp", vtpTime);
    }

    // Reading alone, however damaged, never changes the player file.
    data.write("Anna.answers", std::string(5000, '\xFF'));
    Player anna;
    anna.openForReading("Anna");
    std::vector<Answer> none;
    FileSpec answers;
    ASSERT_TRUE(anna.answersFile(answers));
    EXPECT_EQ(readAnswers(answers, none), AnswersRead::Damaged);
    anna.close();
    EXPECT_EQ(readBytes(data / "Anna.vtp"), vtp);
    EXPECT_EQ(fs::last_write_time(data / "Anna.vtp"), vtpTime);
}

TEST_F(Answers, SomethingElseUnderTheNameIsNeitherReadNorWrittenOver) {
    // A folder under the answers name reads as Unreadable, takes no append and is left in place.
    fs::create_directory(data / "Lee.answers");
    EXPECT_EQ(read("Lee.answers", AnswersRead::Unreadable), std::vector<Answer>{});
    EXPECT_FALSE(appendAnswers(at("Lee.answers"), lessonOne(1)));
    EXPECT_TRUE(fs::is_directory(data / "Lee.answers"));
}

// ---- Deleting

TEST_F(Answers, DeletingAPlayerRemovesBothFilesAndOnlyThose) {
    ASSERT_TRUE(takeTest("Anna", lessonOne(kMarch5)));
    ASSERT_TRUE(takeTest("Bo", lessonOne(kNov30)));
    Player anna;
    anna.openForReading("anna");
    // Removing by the name in any letter case deletes Anna.vtp and Anna.answers and leaves both of
    // Bo's files.
    EXPECT_TRUE(anna.remove());
    anna.close();
    EXPECT_FALSE(fs::exists(data / "Anna.vtp"));
    EXPECT_FALSE(fs::exists(data / "Anna.answers"));
    EXPECT_TRUE(fs::exists(data / "Bo.vtp") && fs::exists(data / "Bo.answers"));

    // A player without answers is deleted as before.
    Player cy;
    // Cy has a player file but no answers file, and remove still succeeds.
    cy.open("Cy");
    cy.close();
    cy.openForReading("Cy");
    EXPECT_TRUE(cy.remove());
    cy.close();
    EXPECT_FALSE(fs::exists(data / "Cy.vtp"));
}

TEST_F(Answers, APlayerFileThatStaysKeepsItsAnswers) {
    ASSERT_TRUE(takeTest("Bo", lessonOne(kNov30)));
    // Something that is no player file took the name; the player's answers stay with it.
    fs::remove(data / "Bo.vtp");
    data.write("Bo.vtp/inside", "x");
    Player bo;
    bo.openForReading("Bo");
    EXPECT_FALSE(bo.remove());
    bo.close();
    EXPECT_TRUE(fs::exists(data / "Bo.answers"));
}

TEST_F(Answers, ANewPlayerStartsWithoutTheAnswersAnEarlierOneLeftBehind) {
    // An answers file with no player file beside it is removed when open creates the player, so
    // the new player begins with none.
    data.write("Dee.answers", std::string("VT Answers 1\n") + kLessonOneLines);
    Player dee;
    ASSERT_EQ(dee.open("Dee"), PlayerOpened::Created);
    dee.close();
    EXPECT_FALSE(fs::exists(data / "Dee.answers"));
}

// ---- The export

TEST_F(Answers, TheExportIsOneHeaderRowThenEachPlayersAnswersAndMostOftenWrong) {
    ASSERT_TRUE(takeTest("Zoe", lessonOne(kMarch5)));
    ASSERT_TRUE(takeTest("Zoe", {{kNov30, kPostTestList, "cake", "kake", false},
                                 {kNov30, kPostTestList, "pine", "pine", true}}));
    Player al;
    al.open("Al");
    al.close();
    // Max's file lost its last line; Uli's was written by a later version.
    data.write("Max.vtp", header("Max", 0, -1, ActivityCode::DONE, 0));
    data.write("Max.answers", "VT Answers 1\n"
                              "1\t5\t0\tkite\tkit\n"
                              "1\t5\t1\tkite\tkite\n"
                              "1\t5\t0\tcone\tkone\n"
                              "1\t5\t0\tcone\tco");
    // Uli's answers file carries version 9, so the export prints one line saying it could not be
    // read and leaves the file untouched.
    data.write("Uli.vtp", header("Uli", 0, 0, ActivityCode::PATN, 0));
    data.write("Uli.answers", "VT Answers 9\n");
    const auto before = fs::last_write_time(data / "Max.answers");

    // out.txt is filled with 3000 x first; the expected bytes hold none, so the export replaces
    // what was there.
    const std::string path = data.write("out.txt", std::string(3000, 'x'));
    FileSpec file;
    ASSERT_TRUE(file.setFromPath(path.c_str()) && file.open(true));
    // Rows end in CR LF. List n prints as #n+1 and kPostTestList as Post-Test. Max's time 1 prints
    // as 1984-01-01 00:00:01. Typed text is always quoted, with quotes doubled and the file's
    // escapes kept. Each player ends with a most-often-wrong row counting misses per word: Zoe
    // missed cake twice, and Al, with no answers, gets no answers kept.
    ASSERT_TRUE(writeAnswersFor({String("Zoe"), String("Al"), String("Max"), String("Uli")}, file));
    // UTF-8 after a byte-order mark: the typed \xE9 is written as its two bytes.
    EXPECT_EQ(readBytes(path),
              "\xEF\xBB\xBFPlayer\tDate and time\tList\tWord\tTyped\tRight\r\n"
              "Zoe\t2002-03-05 14:07:09\t#1\tcake\t\"cake\"\tyes\r\n"
              "Zoe\t2002-03-05 14:07:09\t#1\tcake\t\" cake \"\tno\r\n"
              "Zoe\t2002-03-05 14:07:09\t#1\tpine\t\"\"\tno\r\n"
              "Zoe\t2002-03-05 14:07:09\t#1\trobe\t\"ro\"\"be\"\tno\r\n"
              "Zoe\t2002-03-05 14:07:09\t#1\tcute\t\"c\\tu\\\\te\\n\\x01\xC3\xA9\"\tno\r\n"
              "Zoe\t2002-03-05 14:07:09\t#1\tbite\t\"BITE\"\tyes\r\n"
              "Zoe\t2011-11-30 09:00:59\tPost-Test\tcake\t\"kake\"\tno\r\n"
              "Zoe\t2011-11-30 09:00:59\tPost-Test\tpine\t\"pine\"\tyes\r\n"
              "Zoe\tMost often wrong\t\tcake (2)\t\t\r\n"
              "Al\tMost often wrong\t\tno answers kept\t\t\r\n"
              "Max\t1984-01-01 00:00:01\t#6\tkite\t\"kit\"\tno\r\n"
              "Max\t1984-01-01 00:00:01\t#6\tkite\t\"kite\"\tyes\r\n"
              "Max\t1984-01-01 00:00:01\t#6\tcone\t\"kone\"\tno\r\n"
              "Max\tMost often wrong\t\tcone (1), kite (1)\t\t\r\n"
              "Uli\tThe answers could not be read\r\n");
    EXPECT_EQ(fs::last_write_time(data / "Max.answers"), before) << "the export only reads";
    EXPECT_EQ(readBytes(data / "Uli.answers"), "VT Answers 9\n");
}

TEST(AnswerRows, NamesAndWordsAreQuotedOnlyWhereTheyWouldNotSurviveBare) {
    // The name is quoted for its leading space and its quotes, which are doubled. The word wolf
    // stays bare, list 19 prints as #20 and the byte 0x7F is written as \x7F. A player with no
    // wrong answer gets none in the last row.
    EXPECT_EQ(answerRows(" Jo \"J\"", {{kMarch5, 19, "wolf", "w\x7F", true}}),
              "\" Jo \"\"J\"\"\"\t2002-03-05 14:07:09\t#20\twolf\t\"w\\x7F\"\tyes\r\n"
              "\" Jo \"\"J\"\"\"\tMost often wrong\t\tnone\t\t\r\n");
}

// A typed backslash and a typed tab, or a name holding a line end, must each read back one way.
TEST(AnswerRows, BackslashesAndControlCharactersAreEscapedSoEveryCellReadsBackOneWay) {
    struct Case {
        const char* name;
        const char* typed;
        const char* row;
    };
    // A typed backslash is doubled and a typed tab becomes \t; in the name a backslash is doubled
    // and CR LF becomes \r\n, with no quotes around the name.
    const Case cases[] = {
        {"Al", "a\\tb", "Al\t2002-03-05 14:07:09\t#1\tcake\t\"a\\\\tb\"\tno\r\n"},
        {"Al", "a\tb", "Al\t2002-03-05 14:07:09\t#1\tcake\t\"a\\tb\"\tno\r\n"},
        {"Al\\", "\\", "Al\\\\\t2002-03-05 14:07:09\t#1\tcake\t\"\\\\\"\tno\r\n"},
        {"Al\r\nBo", "Zo\xEB\x85",
         "Al\\r\\nBo\t2002-03-05 14:07:09\t#1\tcake\t\"Zo\xEB\\x85\"\tno\r\n"},
    };
    for (const Case& c : cases) {
        const std::string rows = answerRows(c.name, {{kMarch5, 0, "cake", c.typed, false}});
        // Only the first row, up to and including its CR LF, is compared; the most-often-wrong row
        // is left out.
        EXPECT_EQ(rows.substr(0, rows.find("\r\n") + 2), c.row) << c.typed;
    }
}

// Kept tests are rows among the answers by time, their List column saying what they were;
// practice is no test, so its misses stay out of the most-often-wrong row.
TEST(AnswerRows, RetestsAndPracticeAreNamedAsSuchAndPracticeIsNoMiss) {
    // The retest's List column prints as Retest: followed by its lesson name.
    KeptTest retest{kNov30, KeptKind::Retest, "0", "Lesson 1", 0, 1, 3000, {}};
    retest.answers = {{kNov30, 0, "cake", "kake", false}};
    // kNov30 + 64 prints exactly one minute later, as 09:01:59, so the practice rows follow the
    // retest by time.
    KeptTest practice{kNov30 + 64, KeptKind::Practice, "Practice", "Practice", 1, 2, 3000, {}};
    practice.answers = {{kNov30 + 64, 0, "rob", "rb", false}, {kNov30 + 64, 0, "rob", "rob", true}};
    const std::string rows =
        answerRows("Jo", {{kMarch5, 0, "cake", "cak", false}}, {retest, practice});
    // cake (2) counts the test's cak and the retest's kake; the practice miss rb is not counted.
    EXPECT_EQ(rows, "Jo\t2002-03-05 14:07:09\t#1\tcake\t\"cak\"\tno\r\n"
                    "Jo\t2011-11-30 09:00:59\tRetest: Lesson 1\tcake\t\"kake\"\tno\r\n"
                    "Jo\t2011-11-30 09:01:59\tPractice\trob\t\"rb\"\tno\r\n"
                    "Jo\t2011-11-30 09:01:59\tPractice\trob\t\"rob\"\tyes\r\n"
                    "Jo\tMost often wrong\t\tcake (2)\t\t\r\n");
}
