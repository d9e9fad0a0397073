#pragma once
// The teacher's lists as values: what a list holds, a row of the lists panel, and how a save
// ended. The files are players/TeacherLists.h's; the lists window (platform/teacher) edits these
// values without knowing where they are kept.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ListWord {
    std::string word;     // Latin-1
    std::string sentence; // Latin-1, may be empty
    std::string picture; // PNG bytes of the 120 x 120 picture; empty = the neutral "listen" picture
    std::string wordSound;     // WAV bytes (RIFF, 16-bit PCM mono); empty = no voice
    std::string sentenceSound; // WAV bytes or empty

    bool operator==(const ListWord&) const = default;
};

struct TeacherList {
    std::string key;      // stable, never shown; the file's name stem
    std::string name;     // Latin-1, shown to children
    std::string language; // "en", "fr", "de", "es", "it", "nl", "pt"
    uint32_t savedAt = 0; // packed time
    std::vector<ListWord> words;
    // The check of the file this list was read from or last saved to; empty for a list never
    // saved. A save compares it with the file's to find a change made meanwhile.
    std::string fingerprint;
};

struct TeacherListEntry {
    std::string key;
    std::string name;
    std::string language;
    uint32_t savedAt;
    int32_t wordCount;
};

// ---- Limits
constexpr int32_t kMostListWords = 50;
constexpr int32_t kMostListNameBytes = 40;
constexpr int32_t kMostListWordBytes = 32;
constexpr int32_t kMostListSentenceBytes = 200;
// One picture or one sound; a sentence of 200 characters spoken takes well under 2 MB.
constexpr int32_t kMostListMediaBytes = 4 << 20;

// The languages a list may have, English first; codes as TeacherList::language.
struct ListLanguage {
    const char* code;
    const char* name; // in English, as the lists window offers it
};
const std::vector<ListLanguage>& listLanguages();
bool isListLanguage(const std::string& code);

enum class ListSaved {
    Saved,            // written; the list's savedAt and fingerprint are the file's now
    ChangedMeanwhile, // someone else saved this list since it was read: nothing written
    DeletedMeanwhile, // someone else deleted this list since it was read: nothing written
    Failed,           // could not be written (full disc, no right, damaged file there)
};

// The UTF-8 form of Latin-1 text (the lists' texts are Latin-1; windows and voices take UTF-8).
std::string utf8FromLatin1(std::string_view text);
