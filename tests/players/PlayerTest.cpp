/*
 * Exercises Player and the player-file functions against a temporary data folder that the fixture
 * installs through gSettings before each test and clears after it. Expected contents are built
 * with the header() and record() byte helpers, so most checks compare whole files: a 48-byte
 * header, then 24 bytes per result, as the 72 and 48u + 24 sizes show. The tests cover the
 * teacher's reserved name, matching names regardless of letter case, file names for forbidden and
 * accented characters, files named by earlier versions, damaged and read-only files, saving
 * through a temporary file, removal, and the sorted player list.
 */
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace {

// Gives the file's inode number, so a test can tell a file replaced by rename from one left alone;
// stat's result is not checked, so a missing path yields the zeroed struct's 0.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
}

// Each test gets its own empty folder as the data path, and both paths go back to empty
// afterwards, so no test sees another's files.
class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }

    TempFolder data;
};

} // namespace

// Every letter-case spelling of the reserved word opens the teacher, who is signed in with lesson
// -1 and DONE and gets no file; only the whole word counts, so a prefix or a longer name is a new
// child.
TEST_F(PlayerTest, TheTeacherInAnyLetterCaseHasNoFileButPrefixesAndLongerNamesAreChildren) {
    for (const char* teacher : {"Teacher", "TEACHER", "tEaChEr"}) {
        Player player;
        EXPECT_FALSE(isNewPlayer(player.open(teacher)));
        EXPECT_TRUE(player.isTeacher());
        EXPECT_TRUE(player.isSignedIn());
        EXPECT_EQ(player.lesson(), -1);
        EXPECT_EQ(player.activity(), ActivityCode::DONE);
        player.close();
    }
    // Checked before the child loop, whose opens do create files.
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));

    for (const char* child : {"Teach", "Teachers"}) {
        Player player;
        EXPECT_TRUE(isNewPlayer(player.open(child))) << child;
        EXPECT_FALSE(player.isTeacher());
        EXPECT_TRUE(player.isSignedIn());
        player.close();
    }
}

TEST_F(PlayerTest, ANewPlayerGets48BytesAtOnceAndReopensWithTheSameValues) {
    Player player;
    EXPECT_TRUE(isNewPlayer(player.open("Anna")));
    // The file already exists straight after open, before any save: the name, score 0, lesson 0,
    // PATN and a count of 0.
    EXPECT_EQ(readBytes(data / "Anna.vtp"), header("Anna", 0, 0, ActivityCode::PATN, 0));
    // "PATN" is stored last character first.
    EXPECT_EQ(readBytes(data / "Anna.vtp").substr(40, 4), "NTAP");
    player.close();

    // The same object reopens after close, reads back the stored values and has nothing unsaved.
    EXPECT_FALSE(isNewPlayer(player.open("Anna")));
    EXPECT_EQ(player.name().text(), std::string("Anna"));
    EXPECT_EQ(player.score(), 0);
    EXPECT_EQ(player.lesson(), 0);
    EXPECT_EQ(player.activity(), ActivityCode::PATN);
    EXPECT_TRUE(player.results().empty());
    EXPECT_FALSE(player.isDirty());
}

TEST_F(PlayerTest, ResultsAreSavedInTheOrderAddedAndReadBack) {
    const TestResult first{ActivityCode::TEST, 0x12345678u, kPreTestList, 18, 22, 95260};
    const TestResult second{ActivityCode::TEST, 0x9abcdef0u, 6, 20, 20, 61000};
    Player player;
    player.open("Bo");
    player.addResult(first.activity, first.finishedAt, first.list, first.correct, first.attempted,
                     first.elapsedMs);
    EXPECT_TRUE(player.isDirty());
    player.save();
    EXPECT_FALSE(player.isDirty());
    // One result adds 24 bytes to the 48-byte header: 48 + 24 = 72.
    EXPECT_EQ(std::filesystem::file_size(data / "Bo.vtp"), 72u);

    player.addResult(second.activity, second.finishedAt, second.list, second.correct,
                     second.attempted, second.elapsedMs);
    // close saves the second, unsaved result, so the file ends with a count of 2 and both records
    // in the order added.
    player.close();
    EXPECT_EQ(readBytes(data / "Bo.vtp"),
              header("Bo", 0, 0, ActivityCode::PATN, 2) + record(first) + record(second));
    // The save goes through a temporary file that does not outlive it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()),
                            std::filesystem::directory_iterator()),
              1);

    Player again;
    again.open("Bo");
    ASSERT_EQ(again.results().size(), 2u);
    EXPECT_EQ(record(again.results()[0]), record(first));
    EXPECT_EQ(record(again.results()[1]), record(second));
}

// A folder named like the player file plus .tmp and a file named like the player plus .tmp are
// both in the way of a naive temporary name; the save still succeeds and neither leftover is
// changed.
TEST_F(PlayerTest, LeftoversNamedLikeAnOldTemporaryNeitherBlockASaveNorAreTouched) {
    Player player;
    player.open("Di");
    data.makeFolder("Di.vtp.tmp");
    data.write("Di.tmp", std::string(1000, '?'));
    player.addResult(ActivityCode::TEST, 0, 2, 2, 2, 2);
    EXPECT_TRUE(player.save());
    player.close();
    // The 48-byte header plus one 24-byte result.
    EXPECT_EQ(std::filesystem::file_size(data / "Di.vtp"), 48u + 24);
    EXPECT_TRUE(std::filesystem::is_directory(data / "Di.vtp.tmp"));
    EXPECT_EQ(readBytes(data / "Di.tmp"), std::string(1000, '?'));
}

TEST_F(PlayerTest, CloseWithoutChangesDoesNotWriteTheFile) {
    Player player;
    player.open("Cy");
    // Taken after open, which has already written the new player's file.
    ino_t before = inodeOf(data / "Cy.vtp");
    player.close();
    EXPECT_EQ(inodeOf(data / "Cy.vtp"), before); // a save would have renamed a new file over it
}

TEST_F(PlayerTest, ANameInOtherLettersOpensTheStoredPlayerAndTakesItsName) {
    data.write("Anna.vtp", header("Anna", 7, 3, ActivityCode::KARA, 0));
    Player player;
    // ANNA matches Anna.vtp regardless of case; the player takes the stored spelling and no
    // ANNA.vtp is created.
    EXPECT_FALSE(isNewPlayer(player.open("ANNA")));
    EXPECT_EQ(player.name().text(), std::string("Anna"));
    EXPECT_EQ(player.score(), 7);
    EXPECT_EQ(player.lesson(), 3);
    EXPECT_EQ(player.activity(), ActivityCode::KARA);
    EXPECT_FALSE(std::filesystem::exists(data / "ANNA.vtp"));
}

// Two names the program tells apart never share a file, on a file system that ignores letter
// case too; the length is kept.
TEST_F(PlayerTest, FileNamesKeepEveryNameApartAndKeepLengthAndCase) {
    // Each character a file name cannot hold becomes its full-width form and each control its
    // Control Pictures symbol, one character for one, so names stay apart and keep their length;
    // '!' is mapped too, so no new name takes the shape of an earlier '!' file name.
    const struct {
        std::string name;
        std::string file;
    } cases[] = {
        {"A.B/C", "A\uFF0EB\uFF0FC.vtp"},
        {"A!B!C", "A\uFF01B\uFF01C.vtp"},
        {"a.b/c\\d:e*f?g\"h<i>j|k",
         "a\uFF0Eb\uFF0Fc\uFF3Cd\uFF1Ae\uFF0Af\uFF1Fg\uFF02h\uFF1Ci\uFF1Ej\uFF5Ck.vtp"},
        {"tab\there\x1f\x7f", "tab\u2409here\u241F\u2421.vtp"},
        {"Zo\xEB", "Zo\u00EB.vtp"},
        {"ZO\xCB", "ZO\u00EB.vtp"}, // one child with "Zo\xEB": the capital takes the small letter
        {"Zo\xE9", "Zo\u00E9.vtp"},
        {"Stra\xDF"
         "e \xD7 \xF7",
         "Stra\u00DF"
         "e \u00D7 \u00F7.vtp"},
        {"Mary-Jane O'Neil (2)", "Mary-Jane O'Neil (2).vtp"},
        {std::string(40, 'x'), std::string(40, 'x') + ".vtp"},
    };
    // Only accented capitals are lowered, as ZO\xCB shows: ZO stays while Ë becomes ë, so it
    // shares Zoë's file; ß, × and ÷ are kept as they are.
    for (const auto& c : cases)
        EXPECT_EQ(fileNameFor(c.name.c_str()).text(), c.file) << c.name;
}

TEST_F(PlayerTest, ANameWithForbiddenCharactersIsStoredAndListedAsTyped) {
    Player player;
    EXPECT_TRUE(isNewPlayer(player.open("A.B/C")));
    player.close();
    // The file carries the full-width forms of '.' and '/'.
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "A\uFF0EB\uFF0FC.vtp"));
    // The list shows the name stored inside the file, not its file name, so it reads as typed.
    std::vector<String> names = listPlayers(false);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text(), std::string("A.B/C"));
}

// Names that earlier versions gave one file ("A.B", "A/B" and "A!B" all had "A!B.vtp"; "Zoë"
// and "Zoé" made in the player options both had "Zo!!.vtp") are different children now.
TEST_F(PlayerTest, NamesDifferingByAnAccentOrAForbiddenCharacterAreDifferentPlayers) {
    const char* names[] = {"Zo\xEB", "Zo\xE9", "Zoe", "A.B", "A/B", "A!B", "A:B"};
    for (const char* name : names) {
        Player player;
        EXPECT_EQ(player.open(name), PlayerOpened::Created) << name;
        player.addResult(ActivityCode::TEST, 1, 0, int32_t(std::strlen(name)), 10, 1000);
        player.close();
    }
    // Seven names, seven files: no two share one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 7);
    std::vector<std::string> listed;
    for (const String& name : listPlayers(false))
        listed.emplace_back(name.text());
    // Sorted by the stored bytes, so the Latin-1 accented names come after plain Zoe.
    EXPECT_EQ(listed,
              (std::vector<std::string>{"A!B", "A.B", "A/B", "A:B", "Zoe", "Zo\xE9", "Zo\xEB"}));
    // Letter case alone never makes another child, accented capitals included.
    const struct {
        const char* typed;
        const char* stored;
    } same[] = {{"ZO\xCB", "Zo\xEB"}, {"zO\xC9", "Zo\xE9"}, {"a.b", "A.B"}};
    // Matching ignores case for accented letters too: Ë matches ë and É matches é.
    for (const auto& c : same) {
        Player player;
        EXPECT_EQ(player.open(c.typed), PlayerOpened::Existing) << c.typed;
        EXPECT_EQ(player.name().text(), std::string(c.stored));
        player.close();
    }
}

// Files named by earlier versions open under the names they list with, and under no other.
TEST_F(PlayerTest, FilesNamedByEarlierVersionsStayReadableUnderTheirNames) {
    data.write("A!B!C.vtp", header("A.B/C", 4, 0, ActivityCode::PATN, 0));
    data.write("Wow!.vtp", header("Wow!", 5, 0, ActivityCode::PATN, 0));
    data.write("Zo!!.vtp", header("Zo\xC3\xAB", 6, 0, ActivityCode::PATN, 0)); // UTF-8 Zoë
    data.write("caf!.vtp", header("caf\xE9", 7, 0, ActivityCode::PATN, 0));    // Latin-1 café
    data.write("J!J.vtp", header("", 8, 0, ActivityCode::PATN, 0));            // damaged
    // J!J.vtp stores an empty name, so it is listed by its file name; the UTF-8 Zoë is listed in
    // Latin-1.
    std::vector<std::string> listed;
    for (const String& name : listPlayers(false))
        listed.emplace_back(name.text());
    EXPECT_EQ(listed, (std::vector<std::string>{"A.B/C", "caf\xE9", "J!J", "Wow!", "Zo\xEB"}));
    const struct {
        const char* name;
        int32_t score;
    } found[] = {{"A.B/C", 4},  {"wow!", 5},    {"Zo\xEB", 6},
                 {"ZO\xCB", 6}, {"CAF\xC9", 7}, {"J!J", 8}};
    // Found ignoring case, accented capitals and earlier UTF-8 names included.
    for (const auto& c : found) {
        Player player;
        EXPECT_EQ(player.open(c.name), PlayerOpened::Existing) << c.name;
        EXPECT_EQ(player.score(), c.score) << c.name;
        player.close();
    }
    // Saved again, the file keeps its name and now stores the name in Latin-1.
    Player zoe;
    ASSERT_EQ(zoe.open("Zo\xEB"), PlayerOpened::Existing);
    zoe.addResult(ActivityCode::TEST, 1, 0, 1, 1, 1000);
    zoe.close();
    // The first four bytes are now Z, o, 0xEB and the terminator, where UTF-8 had spent two bytes
    // on ë.
    EXPECT_EQ(readBytes(data / "Zo!!.vtp").substr(0, 4), std::string("Zo\xEB\0", 4));
    // Another name with the same earlier file name is another child.
    for (const char* other : {"A/B.C", "Wow?", "Zo\xE9"}) {
        Player player;
        EXPECT_EQ(player.open(other), PlayerOpened::Created) << other;
        EXPECT_EQ(player.score(), 0);
        player.close();
    }
    EXPECT_EQ(readBytes(data / "A!B!C.vtp"), header("A.B/C", 4, 0, ActivityCode::PATN, 0));
}

// Header fields are read only as far as the bytes go, with zeros beyond: cut at 37, only the
// lesson's first byte 0x04 of 0x0504 remains, so the lesson reads 4. A count of -5 or 0x7fffffff
// still gives the records the bytes hold, and a 10-byte tail gives a second result whose correct
// count is 0.
TEST_F(PlayerTest, DamagedFilesReadAsFarAsTheyGoWithZerosForMissingBytes) {
    const TestResult one{ActivityCode::TEST, 1, 2, 3, 4, 5};
    const struct {
        const char* what;
        std::string bytes;
        std::string name;
        int32_t lesson;
        uint32_t activity;
        std::vector<int32_t> correct; // of the results read
    } cases[] = {
        {"empty: the name asked for stays", "", "Dee", 0, 0, {}},
        {"cut after the name", header("Dee", 9, 9, 9, 9).substr(0, 32), "Dee", 0, 0, {}},
        {"cut inside the lesson", header("Dee", 0, 0x0504, 0, 0).substr(0, 37), "Dee", 4, 0, {}},
        {"negative count: the whole result present is still read",
         header("Dee", 0, 1, ActivityCode::READ, -5) + record(one),
         "Dee",
         1,
         ActivityCode::READ,
         {3}},
        {"count beyond the file",
         header("Dee", 0, 0, 0, 0x7fffffff) + record(one) + record(one),
         "Dee",
         0,
         0,
         {3, 3}},
        {"last result cut short",
         header("Dee", 0, 0, 0, 2) + record(one) + record(one).substr(0, 10),
         "Dee",
         0,
         0,
         {3, 0}},
        {"name without terminator",
         std::string(32, 'z') + header("", 0, 0, 0, 0).substr(32),
         std::string(32, 'z'),
         0,
         0,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.write("Dee.vtp", c.bytes);
        Player player;
        // An existing file, even an empty one, is never a new player; an empty stored name falls
        // back to the name asked for, and a 32-byte name with no terminator is kept whole.
        EXPECT_FALSE(isNewPlayer(player.open("Dee")));
        EXPECT_EQ(player.name().text(), c.name);
        // Zero in every case: each header passes 0 as score, and the one that passes 9 is cut at
        // 32 before it.
        EXPECT_EQ(player.score(), 0);
        EXPECT_EQ(player.lesson(), c.lesson);
        EXPECT_EQ(player.activity(), c.activity);
        std::vector<int32_t> correct;
        for (const TestResult& r : player.results())
            correct.push_back(r.correct);
        EXPECT_EQ(correct, c.correct);
    }
    // Activity code 0, as several cases above read, is named Unknown.
    EXPECT_STREQ(Player::activityName(0), "Unknown");
}

TEST_F(PlayerTest, AReadOnlyPlayerFileIsLeftAsItIsAndTheLostSaveIsSaid) {
    Player player;
    player.open("Eve");
    // Read-only for its owner, so the save fails: the file keeps its 48 bytes, and exactly one
    // Warning box names the player.
    std::filesystem::permissions(data / "Eve.vtp", std::filesystem::perms::owner_read);
    player.addResult(ActivityCode::TEST, 0, 1, 1, 1, 1);
    AlertRecorder alerts;
    EXPECT_FALSE(player.save());
    player.close();
    EXPECT_EQ(std::filesystem::file_size(data / "Eve.vtp"), 48u);
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_EQ(alerts.boxes()[0].caption, "Warning");
    EXPECT_NE(alerts.boxes()[0].text.find("Eve"), std::string::npos);
}

TEST_F(PlayerTest, ASaveKeepsTheFilesPermissionsForOtherAccountsSharingTheFolder) {
    Player player;
    player.open("Flo");
    const auto shared = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                        std::filesystem::perms::group_read | std::filesystem::perms::group_write;
    // Group read and write are added; the file that the save renames into place must carry the
    // same bits.
    std::filesystem::permissions(data / "Flo.vtp", shared);
    player.addResult(ActivityCode::TEST, 0, 1, 1, 1, 1);
    // close saves the added result, giving 48 + 24 = 72 bytes.
    player.close();
    EXPECT_EQ(std::filesystem::status(data / "Flo.vtp").permissions(), shared);
    EXPECT_EQ(std::filesystem::file_size(data / "Flo.vtp"), 72u);
}

TEST_F(PlayerTest, RemoveDeletesTheFileAndSignsOut) {
    Player player;
    player.open("Gus");
    player.remove();
    EXPECT_FALSE(player.isSignedIn());
    EXPECT_FALSE(std::filesystem::exists(data / "Gus.vtp"));
    // Removal keeps the name but drops the sign-in, and the later close writes no file back.
    EXPECT_EQ(player.name().text(), std::string("Gus"));
    player.close();
    EXPECT_FALSE(std::filesystem::exists(data / "Gus.vtp"));
}

TEST_F(PlayerTest, WithoutADataFolderThePlayerLivesInMemoryOnly) {
    // The data folder does not exist: open still makes a new player but no sign-in, and close
    // creates no folder.
    gSettings.setPathsForTesting((data / "missing").c_str(), "");
    Player player;
    EXPECT_TRUE(isNewPlayer(player.open("Hal")));
    EXPECT_FALSE(player.isSignedIn());
    player.addResult(ActivityCode::TEST, 0, 1, 1, 1, 1);
    player.close();
    EXPECT_FALSE(std::filesystem::exists(data / "missing"));
}

TEST_F(PlayerTest, TheListHoldsOnlyPlayerFilesSortedIgnoringLetterCase) {
    data.write("bob.vtp", header("bob", 0, 0, 0, 0));
    data.write("Alice.VTP", header("Alice", 0, 0, 0, 0));
    data.write("Ann.vtp", header("Ann", 0, 0, 0, 0));
    data.write("Anna.vtp", header("Anna", 0, 0, 0, 0));
    data.write("notes.txt", header("Notes", 0, 0, 0, 0));
    data.write("vtp", header("NoDot", 0, 0, 0, 0)); // a name without '.' is its own extension
    data.makeFolder("old.vtp");
    data.write("Bob.vtp.tmp", header("Leftover", 0, 0, 0, 0));
    data.write("Cal.vtp", ""); // damaged: listed by its file name

    auto texts = [](const std::vector<String>& names) {
        std::vector<std::string> out;
        for (const String& n : names)
            out.push_back(n.text());
        return out;
    };
    // true adds the teacher's row in its sorted place; the sort ignores case, so bob comes between
    // Anna and Cal. Only regular files with the vtp extension in any case are kept, so the folder,
    // the .tmp file and notes.txt are left out.
    EXPECT_EQ(texts(listPlayers(true)),
              (std::vector<std::string>{"Alice", "Ann", "Anna", "bob", "Cal", "NoDot", "Teacher"}));
    EXPECT_EQ(texts(listPlayers(false)),
              (std::vector<std::string>{"Alice", "Ann", "Anna", "bob", "Cal", "NoDot"}));
    // A missing folder gives an empty list.
    EXPECT_TRUE(listPlayersIn((data / "missing").c_str(), false).empty());
}

TEST_F(PlayerTest, ReadingOnlyNeverMakesAFileAndReadsWhatIsThere) {
    Player player;
    // With no file it returns false, leaving the asked name, a new player's lesson 0 and PATN, and
    // creating nothing.
    EXPECT_FALSE(player.openForReading("Ivy"));
    EXPECT_EQ(player.name().text(), std::string("Ivy"));
    EXPECT_EQ(player.lesson(), 0);
    EXPECT_EQ(player.activity(), ActivityCode::PATN);
    player.close();
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));

    data.write("Ivy.vtp", header("Ivy", 7, -1, ActivityCode::DONE, 0));
    // Read case-insensitively from the stored file; the stored spelling replaces IVY.
    EXPECT_TRUE(player.openForReading("IVY"));
    EXPECT_EQ(player.name().text(), std::string("Ivy"));
    EXPECT_EQ(player.score(), 7);
    EXPECT_EQ(player.lesson(), -1);
    player.close();

    // The teacher reads as true without any file; afterwards only Ivy.vtp is in the folder.
    EXPECT_TRUE(player.openForReading("teacher"));
    EXPECT_TRUE(player.isTeacher());
    player.close();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 1);
}

TEST_F(PlayerTest, RemoveSaysWhenSomethingStaysUnderThePlayersName) {
    Player player;
    player.open("Jo");
    std::filesystem::remove(data / "Jo.vtp");
    data.write("Jo.vtp/kept", "x"); // a folder took the name meanwhile
    // false while something still holds the player's file name.
    EXPECT_FALSE(player.remove());
    player.close();
    EXPECT_TRUE(std::filesystem::is_directory(data / "Jo.vtp"));

    // A name whose path is a folder neither reads nor removes; a name with nothing on disk removes
    // as true.
    EXPECT_FALSE(player.openForReading("Jo"));
    EXPECT_FALSE(player.remove());
    player.close();
    EXPECT_FALSE(player.openForReading("Nobody"));
    EXPECT_TRUE(player.remove()) << "nothing there, nothing left";
}
