// Who a record is follows the file it was opened from: a stored name never makes the teacher, a
// file picked from the list is the file opened, answers stay with the player file they belong
// to, and two copies of the program making one child at the same moment make one file.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const TestResult kOld{ActivityCode::TEST, 0x11111111u, 3, 18, 22, 95260};
const TestResult kCopy{ActivityCode::TEST, 0x22222222u, 4, 9, 22, 61000};

std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::vector<Answer> answersIn(const std::string& path) {
    FileSpec file;
    file.setFromPath(path.c_str());
    std::vector<Answer> answers;
    readAnswers(file, answers);
    return answers;
}

class PlayerIdentityTest : public ::testing::Test {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }

    TempFolder data;
};

} // namespace

// "Tom.vtp" storing "teacher" is Tom's file, however it is opened; only the reserved name itself
// (which the sign-in lets through after the password) opens the teacher.
TEST_F(PlayerIdentityTest, ANameStoredInAFileNeverMakesTheTeacher) {
    for (const char* stored : {"teacher", "TEACHER", "Teacher"}) {
        SCOPED_TRACE(stored);
        data.write("Tom.vtp", header(stored, 0, 2, ActivityCode::PATN, 1) + record(kOld));
        const struct {
            const char* name;
            const char* fileName;
        } opens[] = {{"Tom", nullptr}, {stored, "Tom.vtp"}};
        for (const auto& o : opens) {
            Player player;
            EXPECT_EQ(player.open(o.name, o.fileName), PlayerOpened::Existing);
            EXPECT_FALSE(player.isTeacher()) << o.name;
            EXPECT_STREQ(player.name().text(), stored);
            EXPECT_EQ(player.lesson(), 2) << "the child's own record";
            EXPECT_EQ(player.results().size(), 1u);
            player.close();
        }
    }
    // The teacher's delete and reports read a row of that name as the child's file.
    Player row;
    EXPECT_TRUE(row.openForReading("teacher"));
    EXPECT_FALSE(row.isTeacher());
    EXPECT_EQ(row.lesson(), 2);
    row.close();

    Player teacher;
    EXPECT_EQ(teacher.open("tEACHER"), PlayerOpened::Existing);
    EXPECT_TRUE(teacher.isTeacher());
    teacher.close();

    // A row of the reserved name whose file has gone makes no file for it.
    fs::remove(data / "Tom.vtp");
    Player gone;
    EXPECT_EQ(gone.open("teacher", "Tom.vtp"), PlayerOpened::NotKept);
    EXPECT_FALSE(gone.isTeacher());
    gone.close();
    EXPECT_TRUE(entriesOf(data.path()).empty());
}

// The list says which file each row came from, and opening with that file reads it, whether its
// stored name matches its file name or not, and even when another file stores the same name.
TEST_F(PlayerIdentityTest, ARowOpensTheFileItCameFrom) {
    data.write("Renamed.vtp", header("Zed", 0, 4, ActivityCode::RECY, 1) + record(kOld));
    data.write("Anna.vtp", header("Anna", 0, 1, ActivityCode::PATN, 0));
    data.write("Anna copy.vtp", header("Anna", 0, 7, ActivityCode::KARA, 1) + record(kCopy));
    data.write("Nameless.vtp", std::string(32, '\0') + header("", 0, 5, 0, 0).substr(32));

    const std::vector<PlayerEntry> rows = listPlayerEntries(true);
    std::vector<std::pair<std::string, std::string>> seen;
    for (const PlayerEntry& row : rows)
        seen.emplace_back(row.name.text(), row.fileName.text());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Anna", "Anna copy.vtp"}, {"Anna", "Anna.vtp"},   {"Nameless", "Nameless.vtp"},
        {"Teacher", ""},           {"Zed", "Renamed.vtp"},
    };
    EXPECT_EQ(seen, expected);

    const struct {
        const char* name;
        const char* fileName;
        int32_t lesson;
        size_t results;
    } cases[] = {
        {"Zed", "Renamed.vtp", 4, 1},
        {"Anna", "Anna copy.vtp", 7, 1},
        {"Anna", "Anna.vtp", 1, 0},
        {"Nameless", "Nameless.vtp", 5, 0},
    };
    const std::set<std::string> before = entriesOf(data.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        Player player;
        EXPECT_EQ(player.open(c.name, c.fileName), PlayerOpened::Existing);
        EXPECT_EQ(player.lesson(), c.lesson);
        EXPECT_EQ(player.results().size(), c.results);
        player.close();
    }
    EXPECT_EQ(entriesOf(data.path()), before) << "no new player was made";
}

// Without a row to go by (a typed name, the teacher's delete and reports), a name whose file was
// renamed opens the file that stores it, the one the list shows, rather than a new, empty player.
TEST_F(PlayerIdentityTest, ANameWhoseFileWasRenamedOpensTheFileStoringIt) {
    data.write("Renamed.vtp", header("Zed", 0, 4, ActivityCode::RECY, 1) + record(kOld));
    Player typed;
    EXPECT_EQ(typed.open("zed"), PlayerOpened::Existing);
    EXPECT_EQ(typed.lesson(), 4);
    typed.close();

    Player teachers;
    ASSERT_TRUE(teachers.openForReading("Zed"));
    EXPECT_EQ(teachers.results().size(), 1u);
    EXPECT_TRUE(teachers.remove());
    teachers.close();
    EXPECT_TRUE(entriesOf(data.path()).empty()) << "the file the list showed was deleted";
}

// With twins "Anna.vtp" and "anna.vtp", each keeps its own answers file, and deleting one leaves
// the other's answers alone.
TEST_F(PlayerIdentityTest, AnswersBelongToTheTwinThatWasOpened) {
    data.write("Anna.vtp", header("Anna", 0, 0, ActivityCode::PATN, 0));
    data.write("anna.vtp", header("anna", 0, 0, ActivityCode::PATN, 0));
    const Answer annasOwn{0x100, 2, "cat", "kat", false};
    data.write("anna.answers", answersFileText({annasOwn}));

    Player player;
    ASSERT_EQ(player.open("Anna"), PlayerOpened::Existing);
    ASSERT_STREQ(player.name().text(), "Anna");
    const Answer today{0x200, 3, "dog", "dog", true};
    player.addResult(ActivityCode::TEST, 0x200, 3, 1, 1, 1000);
    player.addAnswers({today});
    ASSERT_TRUE(player.save());
    EXPECT_EQ(answersIn(data / "Anna.answers"), std::vector<Answer>{today});
    EXPECT_EQ(answersIn(data / "anna.answers"), std::vector<Answer>{annasOwn});

    ASSERT_TRUE(player.remove());
    player.close();
    EXPECT_EQ(entriesOf(data.path()), (std::set<std::string>{"anna.answers", "anna.vtp"}));
}

// Two real processes make "annaN" and "AnnaN" at the same moment, round after round: each round
// ends with one player file, which both copies opened.
TEST_F(PlayerIdentityTest, TwoCopiesMakingOneChildInTwoLetterCasesMakeOneFile) {
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        const std::string lower = "anna" + std::to_string(round);
        const std::string upper = "Anna" + std::to_string(round);
        int go[2];
        int told[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(told), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char byte = 0;
            const bool started = ::read(go[0], &byte, 1) == 1;
            Player player;
            const PlayerOpened opened =
                started ? player.open(lower.c_str()) : PlayerOpened::NotKept;
            const std::string name = player.name().text();
            const char answer = opened == PlayerOpened::NotKept ? 'x' : name == upper ? 'U' : 'L';
            ssize_t ignored = ::write(told[1], &answer, 1);
            (void)ignored;
            ::_exit(0);
        }
        const char byte = 1;
        ASSERT_EQ(::write(go[1], &byte, 1), 1);
        Player player;
        const PlayerOpened opened = player.open(upper.c_str());
        char childSaw = '?';
        EXPECT_EQ(::read(told[0], &childSaw, 1), 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (int fd : {go[0], go[1], told[0], told[1]})
            ::close(fd);
        ASSERT_NE(opened, PlayerOpened::NotKept);
        const char parentSaw = player.name().text() == upper ? 'U' : 'L';
        player.close();

        std::vector<std::string> files;
        for (const std::string& entry : entriesOf(data.path()))
            if (String(entry.c_str()).compareNoCase((lower + ".vtp").c_str()) == 0)
                files.push_back(entry);
        ASSERT_EQ(files.size(), 1u) << "round " << round << ": twins";
        EXPECT_EQ(childSaw, parentSaw) << "round " << round << ": both opened the one player";
    }
}

// What a name looks like wherever it is shown: Latin-1 the character sets draw, with controls and
// characters beyond Latin-1 as marks, so a stored name can neither garble nor turn around.
TEST(NameForDisplay, ControlsAndCharactersBeyondLatin1BecomeMarks) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Anna", "Anna"},
        {"Zo\xEB", "Zo\xEB"},     // Latin-1, as stored today
        {"Zo\xC3\xAB", "Zo\xEB"}, // UTF-8 from an earlier version
        {"Ab\xE2\x80\xAE"
         "cd",
         "Ab<U+202E>cd"},                                   // right-to-left override
        {"\xE2\x81\xA7x\xE2\x80\x8F", "<U+2067>x<U+200F>"}, // isolate, right-to-left mark
        {"\xD7\x90\xD7\x91", "<U+05D0><U+05D1>"},           // Hebrew letters run right to left
        {"a\tb\x7F", "a<U+0009>b<U+007F>"},                 // controls have no glyph
        {"C1\x85", "C1<U+0085>"},                           // a Latin-1 byte of the C1 controls
    };
    for (const auto& c : cases)
        EXPECT_STREQ(nameForDisplay(String(c.stored)).text(), c.shown) << c.stored;
}

// A planted file storing the teacher's name, and two files storing one name: the rows say which
// file each child's row is, and the teacher's row stays as it is.
TEST_F(PlayerIdentityTest, RowsOfTheSameNameSayWhichFileTheyAre) {
    data.write("Teacher.vtp", header("Teacher", 0, 0, ActivityCode::TEST, 0));
    data.write("Kim.vtp", header("Kim", 0, 0, ActivityCode::TEST, 0));
    data.write("kim2.vtp", header("KIM", 0, 0, ActivityCode::TEST, 0));
    data.write("Lou.vtp", header("Lou", 0, 0, ActivityCode::TEST, 0));
    std::vector<std::string> shown;
    for (const PlayerEntry& entry : listPlayerEntries(true))
        shown.push_back(entry.shown.text());
    EXPECT_EQ(shown, (std::vector<std::string>{"Kim (Kim.vtp)", "KIM (kim2.vtp)", "Lou", "Teacher",
                                               "Teacher (Teacher.vtp)"}));
}
