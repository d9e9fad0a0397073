/*
 * Exercises the teacher-list store in a data folder: saving, listing, loading and deleting lists
 * through saveTeacherList, listTeacherLists, loadTeacherList and deleteTeacherList. Every test
 * lays out its data in fresh temporary folders and saves sample lists there. It then spoils,
 * replaces or races the files on disc and checks what the listing, the loader and later saves
 * report. Damaged entries and entries that are not plain files must be named or refused, never
 * read in part. A save made from a list read before someone else's save must be refused. Two tests
 * go beyond one process: one runs two accounts in child processes, one goes through two network
 * mounts of one folder.
 */
#include "players/TeacherLists.h"

#include "LoopbackMount.h"
#include "TempFolder.h"
#include "support/ChildProcess.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The data folder as the program designates it.
struct DataFolder {
    // Constructed before folderFile and destroyed after it, so the folder exists while folderFile
    // points at it and is removed only once nothing refers to it.
    TempFolder folder;
    FileSpec folderFile;
    DataFolder() { folderFile.setFromPath(folder.path().c_str()); }
};

// The fields vary with the index, so a round trip must keep each one exactly. Odd indices get an
// empty sentence, indices divisible by 3 get an empty word sound, and the picture grows by one
// byte per word. For example, word 3 has no sentence and no word sound, and its picture is 8 + 3 =
// 11 bytes.
TeacherList sampleList(const std::string& name, int words) {
    // No key is set here; the tests rely on saveTeacherList giving the list its key, which they
    // then read from the same object.
    TeacherList list;
    list.name = name;
    list.language = "fr";
    for (int i = 0; i < words; ++i) {
        ListWord word;
        word.word = "for\xEAt" + std::to_string(i); // Latin-1 letters survive the round trip
        word.sentence = i % 2 ? "" : "Une\tphrase\\ avec \xE9";
        // The explicit length of 8 keeps the embedded zero byte; building the string from the bare
        // literal would stop at it.
        word.picture = std::string("\x89PNG\r\n\0\x1A", 8) + std::string(size_t(i), 'p');
        word.wordSound = i % 3 ? std::string("RIFF\nWAV", 8) : "";
        word.sentenceSound = "RIFF sentence " + std::to_string(i);
        list.words.push_back(word);
    }
    return list;
}

// Valid only once a save has set the list's key; the file lies directly in the folder, named by
// its key and kTeacherListExtension.
std::string fileOf(const TempFolder& folder, const TeacherList& list) {
    return folder / (list.key + kTeacherListExtension);
}

} // namespace

TEST(TeacherLists, SavedListsComeBackWholeAndAreListedNewestFirst) {
    DataFolder made;
    const TempFolder& folder = made.folder;
    const FileSpec& data = made.folderFile;
    TeacherList older = sampleList("Week 11", 3);
    // The newer list has kMostListWords words, so the listed word count is checked at that size.
    TeacherList newer = sampleList("Week 12: -ight words", kMostListWords);
    ASSERT_EQ(saveTeacherList(data, older), ListSaved::Saved);
    ASSERT_EQ(saveTeacherList(data, newer), ListSaved::Saved);
    // Each save of a keyless list makes a new key, so the two lists get two files.
    EXPECT_NE(older.key, newer.key);
    // Saved within one second: the order comes from savedAt, so give the older an older time.
    std::string bytes = readBytes(fileOf(folder, older));
    TeacherList rewritten;
    ASSERT_TRUE(parseTeacherList(bytes, rewritten));
    // Parsing and rewriting keeps every field but savedAt, so only the time can decide the order
    // the listing is checked for.
    rewritten.savedAt = newer.savedAt - 1;
    // Written with TempFolder::write, outside the store's own save, so the store sees only a list
    // file with an older time.
    folder.write(older.key + kTeacherListExtension, teacherListFileBytes(rewritten));

    std::vector<String> damaged;
    // The vector asks the listing to name each file it skipped; staying empty means both files
    // parsed whole.
    const auto entries = listTeacherLists(data, &damaged);
    EXPECT_TRUE(damaged.empty());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, newer.key);
    EXPECT_EQ(entries[0].name, "Week 12: -ight words");
    EXPECT_EQ(entries[0].language, "fr");
    EXPECT_EQ(entries[0].wordCount, kMostListWords);
    EXPECT_EQ(entries[1].key, older.key);

    TeacherList loaded;
    // The full load reads every word with its picture and sounds, so the words must compare equal
    // to what was saved, binary bytes included.
    ASSERT_TRUE(loadTeacherList(data, newer.key, loaded));
    EXPECT_EQ(loaded.key, newer.key);
    EXPECT_EQ(loaded.name, newer.name);
    EXPECT_EQ(loaded.savedAt, newer.savedAt);
    EXPECT_EQ(loaded.words, newer.words);
    EXPECT_EQ(loaded.fingerprint, newer.fingerprint);
}

TEST(TeacherLists, DamageOfAnyKindIsNamedOrRefusedNeverReadInPart) {
    DataFolder made;
    const TempFolder& folder = made.folder;
    const FileSpec& data = made.folderFile;
    TeacherList list = sampleList("Animals", 4);
    ASSERT_EQ(saveTeacherList(data, list), ListSaved::Saved);
    // Each case starts from these untouched bytes and overwrites the one file, so the cases never
    // build on each other.
    const std::string good = readBytes(fileOf(folder, list));

    struct Case {
        const char* what;
        std::function<std::string(std::string)> spoil;
        bool listed; // the first kilobyte alone looks whole
    };
    const Case cases[] = {
        {"cut short", [](std::string b) { return b.substr(0, b.size() - 5); }, false},
        {"a byte of a sound changed",
         [](std::string b) {
             // Flips the lowest bit of a byte near the end. Nothing the listing reads changes, so
             // only the full load can notice it.
             b[b.size() - 3] ^= 1;
             return b;
         },
         true},
        {"another header",
         [](std::string b) {
             // The fourth byte lies in the file's header, so even the listing refuses the file.
             b[3] = 'X';
             return b;
         },
         false},
        {"an unknown language",
         [](std::string b) {
             // Swaps the language line fr for xx; a language the store does not know must keep the
             // file out of the listing.
             b.replace(b.find("\nL\tfr\n"), 6, "\nL\txx\n");
             return b;
         },
         false},
        {"empty", [](std::string) { return std::string(); }, false},
        {"bytes added", [](std::string b) { return b + "more"; }, false},
    };
    // In every case the file is either listed once or named once among the damaged ones, and the
    // full load refuses it either way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(list.key + kTeacherListExtension, c.spoil(good));
        std::vector<String> damaged;
        const auto entries = listTeacherLists(data, &damaged);
        EXPECT_EQ(entries.size(), c.listed ? 1u : 0u);
        ASSERT_EQ(damaged.size(), c.listed ? 0u : 1u);
        if (!c.listed) {
            // Damaged entries are named by bare file name (key plus extension), not by full path.
            EXPECT_STREQ(damaged[0].text(), (list.key + kTeacherListExtension).c_str());
        }
        TeacherList loaded;
        EXPECT_FALSE(loadTeacherList(data, list.key, loaded));
    }
}

TEST(TeacherLists, AFifoALinkOrAFolderUnderAListsNameIsNamedAndNeverFollowed) {
    DataFolder made;
    const TempFolder& folder = made.folder;
    const FileSpec& data = made.folderFile;
    TeacherList real = sampleList("Real", 2);
    ASSERT_EQ(saveTeacherList(data, real), ListSaved::Saved);
    // A good list's bytes, kept outside the listing's reach; the link case points at it, so any
    // write through the link would show as a change here.
    const std::string victim = folder.write("elsewhere/victim", readBytes(fileOf(folder, real)));

    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
        {"a link", [&](const std::string& p) { fs::create_symlink(victim, p); }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name is reused in every case; the planted entry is removed at the end of each
        // pass, so the next case can plant its own.
        const std::string key = "planted";
        const std::string path = folder / (key + kTeacherListExtension);
        c.plant(path);
        std::vector<String> damaged;
        const auto entries = listTeacherLists(data, &damaged);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].key, real.key);
        ASSERT_EQ(damaged.size(), 1u);
        // The name compared here is the key plus the extension, so it holds only while
        // kTeacherListExtension is .vtlist.
        EXPECT_STREQ(damaged[0].text(), "planted.vtlist");
        TeacherList loaded;
        EXPECT_FALSE(loadTeacherList(data, key, loaded));
        // A save over it, as if it had been read once, writes nothing through it.
        TeacherList over = sampleList("Over", 1);
        over.key = key;
        over.fingerprint = real.fingerprint;
        // Any result but Saved passes; what matters is that the victim below still holds the good
        // list's bytes.
        EXPECT_NE(saveTeacherList(data, over), ListSaved::Saved);
        EXPECT_EQ(readBytes(victim), readBytes(fileOf(folder, real)));
        // std::filesystem::remove deletes a link itself, not its target, and deletes a folder only
        // while it is empty, as the planted one is.
        fs::remove(path);
    }
}

TEST(TeacherLists, TheSecondOfTwoEditorsIsToldAndNothingIsLost) {
    DataFolder made;
    const FileSpec& data = made.folderFile;
    TeacherList first = sampleList("Shared", 2);
    ASSERT_EQ(saveTeacherList(data, first), ListSaved::Saved);
    TeacherList second;
    // second now holds what a second editor holds after reading the list.
    ASSERT_TRUE(loadTeacherList(data, first.key, second));

    first.words.pop_back();
    // The first editor saves again, so the file changes after second was read.
    ASSERT_EQ(saveTeacherList(data, first), ListSaved::Saved);
    second.name = "Shared, edited";
    // second was read before the first editor's last save, so its save is refused; the checks
    // below show the one word and the name that first saved.
    EXPECT_EQ(saveTeacherList(data, second), ListSaved::ChangedMeanwhile);
    TeacherList onDisc;
    ASSERT_TRUE(loadTeacherList(data, first.key, onDisc));
    EXPECT_EQ(onDisc.words.size(), 1u);
    EXPECT_EQ(onDisc.name, "Shared");

    // Kept as a copy instead: a new key, the first teacher's list untouched.
    second.key.clear();
    second.fingerprint.clear();
    // With key and fingerprint cleared, the save makes a new file, as for a new list.
    ASSERT_EQ(saveTeacherList(data, second), ListSaved::Saved);
    EXPECT_NE(second.key, first.key);
    EXPECT_EQ(listTeacherLists(data).size(), 2u);

    // The one who read it last saves again without a word; a deleted list is said.
    ASSERT_TRUE(loadTeacherList(data, first.key, onDisc));
    onDisc.name = "Shared again";
    // onDisc was loaded after the last save, so nothing has changed under it and it saves
    // normally.
    EXPECT_EQ(saveTeacherList(data, onDisc), ListSaved::Saved);
    EXPECT_TRUE(deleteTeacherList(data, first.key));
    // first still carries the key of the file just deleted; the store reports DeletedMeanwhile
    // instead of writing the list back.
    EXPECT_EQ(saveTeacherList(data, first), ListSaved::DeletedMeanwhile);
    // Only the copy made from second is left.
    EXPECT_EQ(listTeacherLists(data).size(), 1u);
}

// Two real accounts of one machine share a class folder: a list one teacher made, the other
// edits, whatever the folder's kind and the accounts' umask.
TEST(TeacherLists, AListMadeByOneAccountIsEditedByAnother) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs root to act as two other accounts";
    // Numeric ids of the two teachers and of their shared group.
    constexpr uid_t kFirst = 61011, kSecond = 61012;
    constexpr gid_t kTeachers = 61010;
    // With the set-group-ID bit, new files take the folder's group. With the sticky bit, only a
    // file's owner, the folder's owner or root may rename or delete it, so the second teacher
    // cannot simply replace the first's file.
    const struct {
        const char* what;
        mode_t mode;
        gid_t group;
    } folders[] = {{"open to all", 0777, 0},
                   {"a group's, set-group-ID", 02775, kTeachers},
                   {"open to all, sticky", 01777, 0}};
    for (const auto& kind : folders) {
        // With 077, new files get no access beyond their owner, so these cases check that the
        // second account can still edit the first account's list.
        for (const int umask : {022, 077}) {
            SCOPED_TRACE(std::string(kind.what) + ", umask " + std::to_string(umask));
            TempFolder root;
            // mkdtemp makes the folder 0700; 0755 lets the other accounts pass through it to data.
            fs::permissions(root.path(), fs::perms(0755));
            const std::string data = root.makeFolder("data");
            // data belongs to root, so neither teacher owns the folder; its group is either the
            // teachers' group or 0.
            ASSERT_EQ(::chown(data.c_str(), 0, kind.group), 0);
            ASSERT_EQ(::chmod(data.c_str(), kind.mode), 0);
            const auto asTeacher = [&](uid_t uid,
                                       const std::function<std::string(FileSpec&)>& work) {
                // Each piece of work runs in its own child process as `uid`, also in the folder's
                // group and under this umask, and hands a string back to the parent.
                return runInChild({.asUser = uid, .alsoInGroup = kind.group, .umask = umask}, [&] {
                    FileSpec folder;
                    folder.setFromPath(data.c_str());
                    return work(folder);
                });
            };
            const std::string key = asTeacher(kFirst, [](FileSpec& folder) {
                TeacherList list = sampleList("Ours", 2);
                // An empty key tells the parent that the first teacher's save failed.
                return saveTeacherList(folder, list) == ListSaved::Saved ? list.key : "";
            });
            ASSERT_FALSE(key.empty());
            EXPECT_EQ(asTeacher(kSecond,
                                [&](FileSpec& folder) {
                                    TeacherList list;
                                    if (!loadTeacherList(folder, key, list))
                                        return std::string("unread");
                                    list.name = "Ours, edited";
                                    return std::string(saveTeacherList(folder, list) ==
                                                               ListSaved::Saved
                                                           ? "saved"
                                                           : "not saved");
                                }),
                      "saved");
            // Read back in the parent, as root, to see the second teacher's name on file.
            FileSpec folder;
            folder.setFromPath(data.c_str());
            const auto lists = listTeacherLists(folder);
            ASSERT_EQ(lists.size(), 1u);
            EXPECT_EQ(lists[0].name, "Ours, edited");
        }
    }
}

// Two machines, each through its own network mount of the class folder (where one machine's
// locks are not seen by the other and its renames are seen late): the second teacher's save
// after the first's is refused, never written over it.
TEST(TeacherLists, OnTwoNetworkMountsTheSecondSaveIsRefused) {
    TempFolder data, work;
    // Two mounts of the one folder data; the test is skipped where no such mount can be made.
    LoopbackMount network(data.path(), work.path());
    if (!network.ready())
        GTEST_SKIP() << "no network mount on this machine: " << network.why();
    // One FileSpec per machine, each on its own mount, so no call shares a path with the other
    // machine.
    FileSpec machine[2];
    machine[0].setFromPath(network.mount(0).c_str());
    machine[1].setFromPath(network.mount(1).c_str());
    TeacherList first = sampleList("Shared", 2);
    ASSERT_EQ(saveTeacherList(machine[0], first), ListSaved::Saved);
    TeacherList second;
    ASSERT_TRUE(loadTeacherList(machine[1], first.key, second));
    first.name = "Shared, first";
    ASSERT_EQ(saveTeacherList(machine[0], first), ListSaved::Saved);
    second.name = "Shared, second";
    // Refused even though second was loaded through the other mount.
    EXPECT_EQ(saveTeacherList(machine[1], second), ListSaved::ChangedMeanwhile);
    TeacherList onDisc;
    ASSERT_TRUE(loadTeacherList(machine[0], first.key, onDisc));
    EXPECT_EQ(onDisc.name, "Shared, first");
}
