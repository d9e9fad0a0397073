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
#include "platform/teacher/TeacherListData.h"

#include <cstdint>
#include <string>
#include <vector>

extern const char* const kTeacherListExtension; // ".vtlist"

// ---- Reading
// Every readable list in the data folder, newest first; damaged files are named in `damaged`.
// Only the first kilobyte of each file is read.
std::vector<TeacherListEntry> listTeacherLists(const FileSpec& dataFolder,
                                               std::vector<String>* damaged = nullptr);
// The whole list of `key`; false when it is missing, unreadable or damaged.
bool loadTeacherList(const FileSpec& dataFolder, const std::string& key, TeacherList& list);

// ---- Writing
// Saves `list` under its key, or under a new key when the list has none (a new list or a copy);
// `savedAt` is set to now.
ListSaved saveTeacherList(const FileSpec& dataFolder, TeacherList& list);
// Removes the list's file; true when it is gone (also when it was gone already).
bool deleteTeacherList(const FileSpec& dataFolder, const std::string& key);

// ---- The bytes of a file (tests and the fuzzer)
std::string teacherListFileBytes(const TeacherList& list);
// False for damage of any kind; `list.key` is left as it was.
bool parseTeacherList(const std::string& bytes, TeacherList& list);
