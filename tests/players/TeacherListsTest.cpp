#include "players/TeacherLists.h"

#include "TempFolder.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The data folder as the program designates it.
struct DataFolder {
    TempFolder folder;
    FileSpec spec;
    DataFolder() { spec.setFromPath(folder.path().c_str()); }
};

TeacherList sampleList(const std::string& name, int words) {
    TeacherList list;
    list.name = name;
    list.language = "fr";
    for (int i = 0; i < words; ++i) {
        ListWord word;
        word.word = "for\xEAt" + std::to_string(i); // Latin-1 letters survive the round trip
        word.sentence = i % 2 ? "" : "Une\tphrase\\ avec \xE9";
        word.picture = std::string("\x89PNG\r\n\0\x1A", 8) + std::string(size_t(i), 'p');
        word.wordSound = i % 3 ? std::string("RIFF\nWAV", 8) : "";
        word.sentenceSound = "RIFF sentence " + std::to_string(i);
        list.words.push_back(word);
    }
    return list;
}

std::string fileOf(const TempFolder& folder, const TeacherList& list) {
    return folder / (list.key + kTeacherListExtension);
}

} // namespace

TEST(TeacherLists, SavedListsComeBackWholeAndAreListedNewestFirst) {
    DataFolder made;
    const TempFolder& folder = made.folder;
    const FileSpec& data = made.spec;
    TeacherList older = sampleList("Week 11", 3);
    TeacherList newer = sampleList("Week 12: -ight words", kMostListWords);
    ASSERT_EQ(saveTeacherList(data, older), ListSaved::Saved);
    ASSERT_EQ(saveTeacherList(data, newer), ListSaved::Saved);
    EXPECT_NE(older.key, newer.key);
    // Saved within one second: the order comes from savedAt, so give the older an older time.
    std::string bytes = readBytes(fileOf(folder, older));
    TeacherList rewritten;
    ASSERT_TRUE(parseTeacherList(bytes, rewritten));
    rewritten.savedAt = newer.savedAt - 1;
    folder.write(older.key + kTeacherListExtension, teacherListFileBytes(rewritten));

    std::vector<String> damaged;
    const auto entries = listTeacherLists(data, &damaged);
    EXPECT_TRUE(damaged.empty());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, newer.key);
    EXPECT_EQ(entries[0].name, "Week 12: -ight words");
    EXPECT_EQ(entries[0].language, "fr");
    EXPECT_EQ(entries[0].wordCount, kMostListWords);
    EXPECT_EQ(entries[1].key, older.key);

    TeacherList loaded;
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
    const FileSpec& data = made.spec;
    TeacherList list = sampleList("Animals", 4);
    ASSERT_EQ(saveTeacherList(data, list), ListSaved::Saved);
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
             b[b.size() - 3] ^= 1;
             return b;
         },
         true},
        {"another header",
         [](std::string b) {
             b[3] = 'X';
             return b;
         },
         false},
        {"an unknown language",
         [](std::string b) {
             b.replace(b.find("\nL\tfr\n"), 6, "\nL\txx\n");
             return b;
         },
         false},
        {"empty", [](std::string) { return std::string(); }, false},
        {"bytes added", [](std::string b) { return b + "more"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(list.key + kTeacherListExtension, c.spoil(good));
        std::vector<String> damaged;
        const auto entries = listTeacherLists(data, &damaged);
        EXPECT_EQ(entries.size(), c.listed ? 1u : 0u);
        ASSERT_EQ(damaged.size(), c.listed ? 0u : 1u);
        if (!c.listed) {
            EXPECT_STREQ(damaged[0].text(), (list.key + kTeacherListExtension).c_str());
        }
        TeacherList loaded;
        EXPECT_FALSE(loadTeacherList(data, list.key, loaded));
    }
}

TEST(TeacherLists, AFifoALinkOrAFolderUnderAListsNameIsNamedAndNeverFollowed) {
    DataFolder made;
    const TempFolder& folder = made.folder;
    const FileSpec& data = made.spec;
    TeacherList real = sampleList("Real", 2);
    ASSERT_EQ(saveTeacherList(data, real), ListSaved::Saved);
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
        const std::string key = "planted";
        const std::string path = folder / (key + kTeacherListExtension);
        c.plant(path);
        std::vector<String> damaged;
        const auto entries = listTeacherLists(data, &damaged);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].key, real.key);
        ASSERT_EQ(damaged.size(), 1u);
        EXPECT_STREQ(damaged[0].text(), "planted.vtlist");
        TeacherList loaded;
        EXPECT_FALSE(loadTeacherList(data, key, loaded));
        // A save over it, as if it had been read once, writes nothing through it.
        TeacherList over = sampleList("Over", 1);
        over.key = key;
        over.fingerprint = real.fingerprint;
        EXPECT_NE(saveTeacherList(data, over), ListSaved::Saved);
        EXPECT_EQ(readBytes(victim), readBytes(fileOf(folder, real)));
        fs::remove(path);
    }
}

TEST(TeacherLists, TheSecondOfTwoEditorsIsToldAndNothingIsLost) {
    DataFolder made;
    const FileSpec& data = made.spec;
    TeacherList first = sampleList("Shared", 2);
    ASSERT_EQ(saveTeacherList(data, first), ListSaved::Saved);
    TeacherList second;
    ASSERT_TRUE(loadTeacherList(data, first.key, second));

    first.words.pop_back();
    ASSERT_EQ(saveTeacherList(data, first), ListSaved::Saved);
    second.name = "Shared, edited";
    EXPECT_EQ(saveTeacherList(data, second), ListSaved::ChangedMeanwhile);
    TeacherList onDisc;
    ASSERT_TRUE(loadTeacherList(data, first.key, onDisc));
    EXPECT_EQ(onDisc.words.size(), 1u);
    EXPECT_EQ(onDisc.name, "Shared");

    // Kept as a copy instead: a new key, the first teacher's list untouched.
    second.key.clear();
    second.fingerprint.clear();
    ASSERT_EQ(saveTeacherList(data, second), ListSaved::Saved);
    EXPECT_NE(second.key, first.key);
    EXPECT_EQ(listTeacherLists(data).size(), 2u);

    // The one who read it last saves again without a word; a deleted list is said.
    ASSERT_TRUE(loadTeacherList(data, first.key, onDisc));
    onDisc.name = "Shared again";
    EXPECT_EQ(saveTeacherList(data, onDisc), ListSaved::Saved);
    EXPECT_TRUE(deleteTeacherList(data, first.key));
    EXPECT_EQ(saveTeacherList(data, first), ListSaved::DeletedMeanwhile);
    EXPECT_EQ(listTeacherLists(data).size(), 1u);
}
