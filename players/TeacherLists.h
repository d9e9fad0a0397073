#pragma once
// The teacher's own word lists. Each list is one file in the data folder, "<key>.vtlist", where
// the key is a stable name of letters and digits the program makes once and never shows. A list
// holds its words with their sentences, each word's 120 x 120 picture (PNG) and the speech made
// for it (WAV), so every machine sharing the folder shows and plays the same without making
// anything again.
//
// The file starts with a few text lines, LF ended, that the lists panel reads alone (the first
// kilobyte of the file), followed by one line per word and then the pictures and sounds as raw
// bytes, in the order the word lines give their sizes:
//
//   VT List 1
//   C<TAB><file size in bytes><TAB><check: 16 hex digits>
//   N<TAB><name>
//   L<TAB><language>
//   S<TAB><savedAt>
//   K<TAB><word count>
//   W<TAB><word><TAB><sentence><TAB><picture bytes><TAB><word sound bytes><TAB><sentence sound
//   bytes>
//   ...
//   M
//   <the pictures and sounds>
//
// Texts are Latin-1, escaped as in the answers file (appendEscaped with Latin-1 kept). The check
// is a 64-bit FNV-1a hash of every byte after the C line. The file size lets the panel tell a
// file cut short from its first kilobyte; the check lets a full read tell any other damage. A
// damaged file is never read in part: it is named and skipped.
//
// Saving goes through the safe save (FileSpec::createWith / rewriteWith). Two teachers may edit
// one list at once: a list remembers the check of the file it was read from, and a save that
// finds another check there (someone saved meanwhile) or no file (someone deleted it) writes
// nothing and says so, so the caller can tell the teacher and keep their work as a copy.

#include "foundation/FileSpec.h"
#include "foundation/String.h"

#include <cstdint>
#include <string>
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
extern const char* const kTeacherListExtension; // ".vtlist"

// The languages a list may have, English first; codes as TeacherList::language.
struct ListLanguage {
    const char* code;
    const char* name; // in English, as the lists window offers it
};
const std::vector<ListLanguage>& listLanguages();
bool isListLanguage(const std::string& code);

// ---- Reading
// Every readable list in the data folder, newest first; damaged files are named in `damaged`.
// Only the first kilobyte of each file is read.
std::vector<TeacherListEntry> listTeacherLists(const FileSpec& dataFolder,
                                               std::vector<String>* damaged = nullptr);
// The whole list of `key`; false when it is missing, unreadable or damaged.
bool loadTeacherList(const FileSpec& dataFolder, const std::string& key, TeacherList& list);

// ---- Writing
enum class ListSaved {
    Saved,            // written; the list's savedAt and fingerprint are the file's now
    ChangedMeanwhile, // someone else saved this list since it was read: nothing written
    DeletedMeanwhile, // someone else deleted this list since it was read: nothing written
    Failed,           // could not be written (full disc, no right, damaged file there)
};
// Saves `list` under its key, or under a new key when the list has none (a new list or a copy);
// `savedAt` is set to now.
ListSaved saveTeacherList(const FileSpec& dataFolder, TeacherList& list);
// Removes the list's file; true when it is gone (also when it was gone already).
bool deleteTeacherList(const FileSpec& dataFolder, const std::string& key);

// ---- The bytes of a file (tests and the fuzzer)
std::string teacherListFileBytes(const TeacherList& list);
// False for damage of any kind; `list.key` is left as it was.
bool parseTeacherList(const std::string& bytes, TeacherList& list);
