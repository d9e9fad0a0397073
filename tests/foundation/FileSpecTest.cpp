#include "foundation/FileSpec.h"
#include "platform/boxes/FileDialogs.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class FileSpecTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vt-filespec-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    std::string at(const std::string& name) const { return (root / name).string(); }
    void writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(at(name), std::ios::binary) << bytes;
    }
    std::string readFile(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path root;
};

std::string currentFolder() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

} // namespace

TEST_F(FileSpecTest, SetFromPathDesignatesWhetherOrNotTheObjectExists) {
    FileSpec theFile;
    EXPECT_FALSE(theFile.exists());
    EXPECT_STREQ(theFile.name(), "");

    EXPECT_TRUE(theFile.setFromPath(nullptr));
    EXPECT_EQ(std::string(theFile.path().text()), currentFolder());
    EXPECT_TRUE(theFile.isFolder());

    EXPECT_TRUE(theFile.setFromPath((root.string() + "/./").c_str()));
    EXPECT_EQ(std::string(theFile.path().text()), root.string());

    EXPECT_FALSE(theFile.setFromPath(at("missing.txt").c_str()));
    EXPECT_STREQ(theFile.name(), "missing.txt");
    EXPECT_FALSE(theFile.exists());
    EXPECT_FALSE(theFile.isFile());

    EXPECT_FALSE(theFile.setFromPath(""));
    EXPECT_EQ(theFile.path().length(), 0);

    // Names are not limited to the 63 characters of older file systems.
    const std::string longName(120, 'n');
    writeFile(longName, "x");
    EXPECT_TRUE(theFile.setFromPath(at(longName).c_str()));
    EXPECT_EQ(std::string(theFile.name()), longName);
    EXPECT_TRUE(theFile.isFile());

    FileSpec other;
    EXPECT_TRUE(other.setFrom(&theFile));
    EXPECT_EQ(std::string(other.path().text()), at(longName));
    EXPECT_TRUE(other.setFrom(&other));
    EXPECT_FALSE(other.setFrom(nullptr));
    EXPECT_EQ(other.path().length(), 0);
}

TEST_F(FileSpecTest, ChildAndParentSteps) {
    fs::create_directory(root / "Sub");
    writeFile("Anna.vtp", "a");
    FileSpec theFile;
    ASSERT_TRUE(theFile.setFromPath(root.c_str()));

    // A missing child is designated anyway, so that it can be created.
    EXPECT_FALSE(theFile.child("new.vtp"));
    EXPECT_EQ(std::string(theFile.path().text()), at("new.vtp"));
    EXPECT_TRUE(theFile.createFile(fourCharCode("VTPL"), fourCharCode("VTAP")));

    // From a file the step fails and changes nothing.
    EXPECT_FALSE(theFile.child("x"));
    EXPECT_EQ(std::string(theFile.path().text()), at("new.vtp"));

    theFile.parent();
    EXPECT_EQ(std::string(theFile.path().text()), root.string());
    EXPECT_FALSE(theFile.child(nullptr));
    EXPECT_FALSE(theFile.child(""));
    EXPECT_TRUE(theFile.child("sub")); // letter case is ignored when no exact name exists
    EXPECT_TRUE(theFile.isFolder());
    EXPECT_STREQ(theFile.name(), "Sub");

    theFile.parent();
    EXPECT_TRUE(theFile.child("ANNA.VTP"));
    EXPECT_STREQ(theFile.name(), "Anna.vtp");

    FileSpec top;
    top.setFromPath("/");
    top.parent();
    EXPECT_EQ(std::string(top.path().text()), "/");
    top.setFromPath("/tmp");
    top.parent();
    EXPECT_EQ(std::string(top.path().text()), "/");
}

TEST_F(FileSpecTest, ExactNameWinsOverACaseBlindMatch) {
    writeFile("name.txt", "lower");
    writeFile("NAME.txt", "upper");
    FileSpec theFile;
    theFile.setFromPath(root.c_str());
    EXPECT_TRUE(theFile.child("NAME.txt"));
    EXPECT_STREQ(theFile.name(), "NAME.txt");
    theFile.parent();
    EXPECT_TRUE(theFile.child("Name.TXT"));
    EXPECT_STREQ(theFile.name(), "NAME.txt"); // the first in name order
}

TEST_F(FileSpecTest, FullPathIsCutToTheBuffer) {
    FileSpec theFile;
    theFile.setFromPath("/tmp");
    char buffer[4] = {'#', '#', '#', '#'};
    theFile.fullPath(buffer, 4);
    EXPECT_STREQ(buffer, "/tm");
    theFile.fullPath(buffer, 0);
    theFile.fullPath(buffer, -1);
    theFile.fullPath(nullptr, 10);
    EXPECT_STREQ(buffer, "/tm");
}

TEST_F(FileSpecTest, EntriesIncludeTheDotEntriesInNameOrder) {
    FileSpec theFile;
    theFile.setFromPath(root.c_str());
    EXPECT_EQ(theFile.entryCount(), 2);

    writeFile("b", "");
    writeFile("a", "");
    fs::create_directory(root / "c");
    ASSERT_EQ(theFile.entryCount(), 5);

    std::vector<std::string> names;
    for (int32_t i = 0; i < theFile.entryCount(); ++i) {
        FileSpec entry;
        entry.setFrom(&theFile);
        EXPECT_TRUE(entry.selectEntry(i));
        names.push_back(entry.name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "a", "b", "c"}));

    FileSpec last;
    last.setFrom(&theFile);
    EXPECT_TRUE(last.selectEntry(10)); // past the end: the last entry
    EXPECT_STREQ(last.name(), "c");
    EXPECT_TRUE(last.isFolder());
    EXPECT_FALSE(last.child("nothing"));
    last.parent();
    last.child("a");
    EXPECT_EQ(last.entryCount(), 0); // a file has no entries
    EXPECT_FALSE(last.selectEntry(0));
    EXPECT_STREQ(last.name(), "a");

    FileSpec first;
    first.setFrom(&theFile);
    first.selectEntry(-3);
    EXPECT_STREQ(first.name(), ".");
}

TEST_F(FileSpecTest, CreateAndRemove) {
    FileSpec folder;
    folder.setFromPath(at("Data").c_str());
    EXPECT_TRUE(folder.createFolder());
    EXPECT_TRUE(folder.createFolder()); // already there
    EXPECT_FALSE(folder.createFile(0, 0));

    FileSpec file;
    file.setFrom(&folder);
    file.child("p.vtp");
    EXPECT_TRUE(file.createFile(0, 0));
    EXPECT_TRUE(file.isFile());
    EXPECT_FALSE(file.createFolder());

    EXPECT_FALSE(folder.remove()); // not empty
    EXPECT_TRUE(folder.isFolder());
    EXPECT_TRUE(file.remove());
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(file.remove()); // nothing there any more
    EXPECT_TRUE(folder.remove());
    EXPECT_FALSE(fs::exists(root / "Data"));

    FileSpec nowhere;
    nowhere.setFromPath(at("no/such/folder").c_str());
    EXPECT_FALSE(nowhere.createFolder());
    EXPECT_FALSE(nowhere.createFile(0, 0));
}

TEST_F(FileSpecTest, IntegersAreLittleEndianAndLinesEndInCRLF) {
    writeFile("f", "");
    FileSpec theFile;
    theFile.setFromPath(at("f").c_str());
    ASSERT_TRUE(theFile.open(true));
    theFile.writeInteger(0x01020304);
    theFile.writeInteger(-2);
    theFile.writeLine("ab");
    theFile.writeLine(nullptr);
    theFile.writeBytes("xyz", 2);
    EXPECT_EQ(theFile.position(), 8 + 4 + 2 + 2);
    EXPECT_EQ(theFile.size(), 16);
    theFile.close();
    EXPECT_EQ(readFile("f"), std::string("\x04\x03\x02\x01\xFE\xFF\xFF\xFF"
                                         "ab\r\n\r\nxy",
                                         16));

    ASSERT_TRUE(theFile.open(false));
    EXPECT_EQ(theFile.readInteger(), 0x01020304);
    EXPECT_EQ(theFile.readInteger(), -2);
    theFile.writeInteger(7); // opened for reading: nothing is written
    theFile.close();
    EXPECT_EQ(readFile("f").size(), 16u);
}

TEST_F(FileSpecTest, ReadLineAcceptsEveryLineEnd) {
    writeFile("lines", "a\r\nb\nc\rd");
    FileSpec theFile;
    theFile.setFromPath(at("lines").c_str());
    ASSERT_TRUE(theFile.open(false));
    std::vector<std::string> lines;
    char buffer[16];
    while (theFile.position() < theFile.size()) {
        theFile.readLine(buffer, sizeof buffer);
        lines.push_back(buffer);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(theFile.position(), theFile.size());
    theFile.readLine(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, ""); // at the end: empty
}

// Lines are read a piece at a time; a line end that falls on the edge of a piece must still
// leave the position just after it, a CR LF split across two pieces included.
TEST_F(FileSpecTest, LineEndsOnTheEdgeOfAPieceEndTheLineWhereTheyStand) {
    for (const size_t length : {254u, 255u, 256u, 257u, 511u, 512u}) {
        for (const std::string end : {"\r\n", "\r", "\n"}) {
            SCOPED_TRACE(std::to_string(length) + " characters, end of " +
                         std::to_string(end.size()) + " bytes, first " + std::to_string(end[0]));
            writeFile("edge", std::string(length, 'a') + end + "b" + end + "c");
            FileSpec spec;
            spec.setFromPath(at("edge").c_str());
            ASSERT_TRUE(spec.open(false));
            char buffer[1024];
            spec.readLine(buffer, sizeof buffer);
            EXPECT_EQ(std::string(buffer), std::string(length, 'a'));
            EXPECT_EQ(spec.position(), int32_t(length + end.size()));
            spec.readLine(buffer, sizeof buffer);
            EXPECT_STREQ(buffer, "b");
            spec.readLine(buffer, sizeof buffer);
            EXPECT_STREQ(buffer, "c");
            EXPECT_EQ(spec.position(), spec.size());
        }
    }
}

TEST_F(FileSpecTest, LongLinesAreCutAndTheRestSkipped) {
    writeFile("long", std::string(300, 'L') + "\r\nnext\rlast");
    FileSpec theFile;
    theFile.setFromPath(at("long").c_str());
    ASSERT_TRUE(theFile.open(false));
    char buffer[256];
    theFile.readLine(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), std::string(255, 'L'));

    // No room at all: the line is still consumed and nothing is written.
    char guard = '#';
    theFile.readLine(&guard, 0);
    EXPECT_EQ(guard, '#');
    theFile.readLine(nullptr, 50);
    EXPECT_EQ(theFile.position(), theFile.size());
}

TEST_F(FileSpecTest, ClosingAFileOpenedForWritingCutsIt) {
    writeFile("player", std::string(100, 'p'));
    FileSpec theFile;
    theFile.setFromPath(at("player").c_str());
    ASSERT_TRUE(theFile.open(true));
    theFile.writeBytes(std::string(40, 'q').data(), 40);
    theFile.close();
    EXPECT_EQ(readFile("player"), std::string(40, 'q'));

    // Reading never cuts.
    ASSERT_TRUE(theFile.open(false));
    char buffer[10];
    theFile.readBytes(buffer, 10);
    theFile.close();
    EXPECT_EQ(fs::file_size(root / "player"), 40u);
}

TEST_F(FileSpecTest, BadCountsBuffersAndClosedFilesAreHarmless) {
    writeFile("short", "abc");
    FileSpec theFile;
    theFile.setFromPath(at("short").c_str());
    EXPECT_EQ(theFile.size(), 0);
    EXPECT_EQ(theFile.position(), -1);
    EXPECT_EQ(theFile.readInteger(), 0);
    char line[4] = {'#', '#', '#', 0};
    theFile.readLine(line, sizeof line);
    EXPECT_STREQ(line, "");

    ASSERT_TRUE(theFile.open(true));
    EXPECT_FALSE(theFile.open(true)); // already open
    theFile.readBytes(nullptr, 10);
    theFile.readBytes(line, -1);
    theFile.writeBytes(nullptr, 10);
    theFile.writeBytes("zz", -5);
    EXPECT_EQ(theFile.position(), 0);

    // Past the end the bytes read are zeros, never stale memory.
    char buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    theFile.readBytes(buffer, 8);
    EXPECT_EQ(std::string(buffer, 8), std::string("abc\0\0\0\0\0", 8));
    theFile.close();
    EXPECT_EQ(readFile("short"), "abc");

    FileSpec folder;
    folder.setFromPath(root.c_str());
    EXPECT_FALSE(folder.open(false));
    FileSpec missing;
    missing.setFromPath(at("none").c_str());
    EXPECT_FALSE(missing.open(false));
}

TEST_F(FileSpecTest, ReadersShareAFileAndAWriterHasItAlone) {
    writeFile("locked", "data");
    int pauses = 0;
    FileSpec::setBusyPauseForTesting([&] { ++pauses; });
    FileSpec first;
    FileSpec second;
    first.setFromPath(at("locked").c_str());
    second.setFromPath(at("locked").c_str());
    // A list scan or a report elsewhere must not keep a sign-in from reading.
    ASSERT_TRUE(first.open(false));
    EXPECT_TRUE(second.open(false));
    second.close();
    EXPECT_FALSE(second.open(true));
    EXPECT_GT(pauses, 0); // tried again before giving up
    first.close();
    EXPECT_TRUE(second.open(true));
    EXPECT_FALSE(first.open(false));
    FileSpec::setBusyPauseForTesting(nullptr);

    // Designating something else closes the file: the lock goes, and what was written stays cut.
    second.writeBytes("ab", 2);
    second.setFromPath(root.c_str());
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(readFile("locked"), "ab");
    EXPECT_TRUE(first.open(false));
}

TEST_F(FileSpecTest, ABusyFileIsTriedAgainUntilItIsFree) {
    writeFile("busy", "data");
    FileSpec writer;
    writer.setFromPath(at("busy").c_str());
    ASSERT_TRUE(writer.open(true));
    // The other holder finishes while the reader waits between two tries.
    FileSpec::setBusyPauseForTesting([&] { writer.close(); });
    FileSpec reader;
    reader.setFromPath(at("busy").c_str());
    EXPECT_TRUE(reader.open(false));
    FileSpec::setBusyPauseForTesting(nullptr);
}

TEST_F(FileSpecTest, AFifoNamedLikeAFileIsNeverOpened) {
    // Opening a FIFO for reading would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0666), 0);
    FileSpec theFile;
    theFile.setFromPath(at("pipe").c_str());
    EXPECT_FALSE(theFile.open(false));
    EXPECT_FALSE(theFile.open(true));
    EXPECT_FALSE(theFile.replaceWith("x", 1));
    EXPECT_FALSE(theFile.isOpen());
}

TEST_F(FileSpecTest, AWholeFileIsReplacedWithExactlyTheNewBytesAndKeepsItsMode) {
    const struct {
        const char* what;
        std::string before, after;
    } cases[] = {
        {"longer", std::string(48, 'o'), std::string(72, 'n')},
        {"shorter", std::string(100, 'o'), std::string(40, 'n')},
        {"from empty", "", "abc"},
        {"to empty", "abc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("whole", c.before);
        fs::permissions(at("whole"), fs::perms(0640));
        FileSpec theFile;
        theFile.setFromPath(at("whole").c_str());
        EXPECT_TRUE(theFile.replaceWith(c.after.data(), int32_t(c.after.size())));
        EXPECT_EQ(readFile("whole"), c.after);
        EXPECT_EQ(fs::status(at("whole")).permissions(), fs::perms(0640));
        EXPECT_TRUE(theFile.isFile());
    }
    // Only the file remains: no temporary outlives the replacement.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);

    // Nothing there, or a folder: nothing to replace.
    FileSpec missing;
    missing.setFromPath(at("missing").c_str());
    EXPECT_FALSE(missing.replaceWith("x", 1));
    EXPECT_FALSE(fs::exists(at("missing")));
    FileSpec folder;
    folder.setFromPath(root.c_str());
    EXPECT_FALSE(folder.replaceWith("x", 1));
}

// Another copy of the program replaces the file while this one waits for the lock: the lock
// then held is on the old content, and the edit must be made to the new one.
TEST_F(FileSpecTest, AnEditIsMadeToTheContentThatHasTheNameWhenTheLockIsHad) {
    writeFile("shared", "old");
    const int other = ::open(at("shared").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    int pauses = 0;
    FileSpec::setBusyPauseForTesting([&] {
        if (++pauses == 1) {
            writeFile("replacement", "new");
            fs::rename(at("replacement"), at("shared"));
            ::close(other); // its save is done
        }
    });
    FileSpec spec;
    spec.setFromPath(at("shared").c_str());
    std::string seen;
    EXPECT_TRUE(spec.rewriteWith([&](std::vector<uint8_t>& bytes) {
        seen.assign(bytes.begin(), bytes.end());
        bytes.push_back('+');
        return true;
    }));
    FileSpec::setBusyPauseForTesting(nullptr);
    EXPECT_EQ(seen, "new");
    EXPECT_EQ(readFile("shared"), "new+");

    // An edit that declines writes nothing.
    EXPECT_FALSE(spec.rewriteWith([](std::vector<uint8_t>& bytes) {
        bytes.clear();
        return false;
    }));
    EXPECT_EQ(readFile("shared"), "new+");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

// A save that never finished leaves its temporary ".name-XXXXXX"; a later save of the same file
// removes it once nobody holds it and it is ten minutes old, and nothing else.
TEST_F(FileSpecTest, ASaveClearsAwayOnlyTemporariesThatAreProvablyAbandoned) {
    const time_t now = ::time(nullptr);
    const struct {
        const char* name;
        time_t age;
        bool locked;
        bool removed;
    } cases[] = {
        {".Kim.vtp-a1B2c3", 11 * 60, false, true},
        {".Kim.vtp-d4E5f6", 60, false, false},      // may be a save in its first moment
        {".Kim.vtp-g7H8i9", 11 * 60, true, false},  // a save still at work, however slow
        {".Ann.vtp-j0K1l2", 11 * 60, false, false}, // another file's
        {".Kim.vtp-m3N4o5x", 11 * 60, false, false},
        {"Kim.vtp-p6Q7r8", 11 * 60, false, false},
        {".Kim.vtp-s9_t0u", 11 * 60, false, false},
    };
    writeFile("Kim.vtp", "record");
    std::vector<int> holders;
    for (const auto& c : cases) {
        writeFile(c.name, "partial");
        const timespec times[2] = {{now - c.age, 0}, {now - c.age, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at(c.name).c_str(), times, 0), 0);
        if (c.locked) {
            holders.push_back(::open(at(c.name).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(holders.back(), LOCK_EX), 0);
        }
    }
    // A link planted under a temporary's name is neither followed nor taken for one.
    writeFile("victim", "precious");
    ASSERT_EQ(::symlink(at("victim").c_str(), at(".Kim.vtp-v1W2x3").c_str()), 0);
    const timespec old[2] = {{now - 3600, 0}, {now - 3600, 0}};
    ::utimensat(AT_FDCWD, at(".Kim.vtp-v1W2x3").c_str(), old, AT_SYMLINK_NOFOLLOW);

    FileSpec spec;
    spec.setFromPath(at("Kim.vtp").c_str());
    ASSERT_TRUE(spec.replaceWith("record2", 7));
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(at(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(at(".Kim.vtp-v1W2x3")));
    EXPECT_EQ(readFile("victim"), "precious");
    for (int holder : holders)
        ::close(holder);

    // Making a new file clears away what an earlier attempt at it left.
    writeFile(".New.vtp-y4Z5a6", "");
    const timespec times[2] = {{now - 11 * 60, 0}, {now - 11 * 60, 0}};
    ::utimensat(AT_FDCWD, at(".New.vtp-y4Z5a6").c_str(), times, 0);
    FileSpec made;
    made.setFromPath(at("New.vtp").c_str());
    ASSERT_TRUE(made.createWith("x", 1));
    EXPECT_FALSE(fs::exists(at(".New.vtp-y4Z5a6")));
}

TEST_F(FileSpecTest, ANewFileAppearsWholeAndNeverReplacesAnother) {
    FileSpec theFile;
    theFile.setFromPath(at("new").c_str());
    EXPECT_TRUE(theFile.createWith("hello", 5));
    EXPECT_TRUE(theFile.isFile());
    EXPECT_EQ(readFile("new"), "hello");
    // Made as any new file of the account would be, not private to the temporary's mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(fs::status(at("new")).permissions(), fs::perms(0666 & ~mask));

    // Another sign-in made it first: theirs stays.
    EXPECT_FALSE(theFile.createWith("other", 5));
    EXPECT_EQ(readFile("new"), "hello");
    ASSERT_EQ(::symlink(at("target").c_str(), at("link").c_str()), 0);
    FileSpec link;
    link.setFromPath(at("link").c_str());
    EXPECT_FALSE(link.createWith("x", 1));
    EXPECT_FALSE(fs::exists(at("target")));
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2);
}

// An account that may write the file but not rename over it (a shared folder with the sticky
// bit, owned by someone else) still gets its bytes in, rewritten in place. Tests run as root,
// whom the sticky bit does not stop, so the writing is done as "nobody" in a child.
TEST_F(FileSpecTest, WhereTheFolderForbidsTheRenameTheFileIsRewrittenInPlace) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs root to act as another account";
    fs::permissions(root, fs::perms(0755));
    const fs::path shared = root / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    const struct {
        const char* what;
        std::string before, after;
        long long maxFileBytes;
        bool written;
    } cases[] = {
        {"longer", std::string(48, 'o'), std::string(72, 'n'), -1, true},
        {"shorter", std::string(100, 'o'), std::string(40, 'n'), -1, true},
        {"longer on a full disc", std::string(48, 'o'), std::string(72, 'n'), 48, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (shared / "file").string();
        std::ofstream(path, std::ios::binary) << c.before;
        fs::permissions(path, fs::perms(0666));
        struct stat before {};
        ::stat(path.c_str(), &before);
        const std::string seen = runInChild({true, c.maxFileBytes}, [&] {
            FileSpec theFile;
            theFile.setFromPath(path.c_str());
            return std::string(
                theFile.replaceWith(c.after.data(), int32_t(c.after.size())) ? "written" : "not");
        });
        EXPECT_EQ(seen, c.written ? "written" : "not");
        struct stat after {};
        ::stat(path.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, 0u); // still root's file, as the folder demands
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
                  c.written ? c.after : c.before);
        EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    }
}

TEST_F(FileSpecTest, DialogsDesignateTheAnswerAndKeepTheCurrentFolder) {
    const std::string before = currentFolder();
    std::vector<std::string> asked;
    platform::setFolderDialogHook([&](const std::string& title) -> std::optional<std::string> {
        asked.push_back(title);
        return asked.size() == 1 ? std::nullopt : std::optional<std::string>(root.string());
    });
    FileSpec theFile;
    theFile.setFromPath(at("unchanged").c_str());
    EXPECT_FALSE(theFile.chooseFolder("Select the data folder."));
    EXPECT_STREQ(theFile.name(), "unchanged");
    EXPECT_TRUE(theFile.chooseFolder(nullptr));
    EXPECT_EQ(std::string(theFile.path().text()), root.string());
    platform::setFolderDialogHook(nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"Select the data folder.", ""}));

    struct SaveCall {
        std::string title, proposed;
        bool textFilter;
    };
    std::vector<SaveCall> calls;
    std::optional<std::string> answer;
    platform::setSaveDialogHook(
        [&](const std::string& title, const std::string& proposed, bool textFilter) {
            calls.push_back({title, proposed, textFilter});
            return answer;
        });
    FileSpec report;
    report.setFromPath(at("VT Report.txt").c_str());
    EXPECT_FALSE(report.chooseSaveFile(fourCharCode("TEXT"), 0, "Save report"));
    answer = at("chosen.txt");
    EXPECT_TRUE(report.chooseSaveFile(fourCharCode("TEXT"), 0, "Save report"));
    EXPECT_TRUE(fs::is_regular_file(root / "chosen.txt")); // created when new
    writeFile("other", "keep");
    answer = at("other");
    EXPECT_TRUE(report.chooseSaveFile(fourCharCode("DATA"), 0, "Save"));
    EXPECT_EQ(readFile("other"), "keep"); // an existing file is not touched until written
    platform::setSaveDialogHook(nullptr);

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].proposed, at("VT Report.txt"));
    EXPECT_TRUE(calls[0].textFilter);
    EXPECT_EQ(calls[1].title, "Save report");
    EXPECT_FALSE(calls[2].textFilter);
    EXPECT_EQ(currentFolder(), before);
}
