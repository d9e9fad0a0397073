#pragma once
// Results of the kinds the player file has no place for: a test on a teacher's list, a retest of
// missed words, a practice round. They are kept per player in a file beside the player file:
// "Anna.vtp" has "Anna.kept". The player file keeps its exact layout, so an earlier version of
// the program that shares the folder reads it as before; a name that does not end in ".vtp"
// keeps the file out of the player list, and a file of its own keeps these tests out of the
// answers file, whose lines an earlier version would drop.
//
// The file is 8-bit text, LF ended, written and read like the answers file (Answers.h): fields
// escaped with appendEscaped, lines that stand alone, a damaged line left out and every whole
// line before and after it still counting, a header of a later version left alone.
//
//   VT Kept 1
//   T<TAB>finishedAt<TAB>kind<TAB>listKey<TAB>listName<TAB>correct<TAB>attempted<TAB>elapsedMs
//   A<TAB>right<TAB>word<TAB>typed
//
// kind is "list", "retest" or "practice"; the A lines after a T line are that test's answers. An
// A line without a whole T line before it belongs to no test we know and is left out.

#include "foundation/FileSpec.h"
#include "foundation/String.h"
#include "players/Answers.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class KeptKind { TeacherList, Retest, Practice };

struct KeptTest {
    uint32_t finishedAt = 0; // packed end time
    KeptKind kind = KeptKind::TeacherList;
    std::string listKey;  // a teacher's list's key, or "0".."19", "-1", "-2" for a built-in list
    std::string listName; // as shown: the teacher's list's name, or "Lesson 3", "Pre-Test"...
    int32_t correct = 0;
    int32_t attempted = 0;
    uint32_t elapsedMs = 0;
    // Each answer's finishedAt is the test's; its list is unused (0).
    std::vector<Answer> answers;

    bool operator==(const KeptTest&) const = default;
};

// "Anna.vtp" (any letter case of the extension) gives "Anna.kept".
String keptFileNameFor(const char* playerFileName);

enum class KeptRead {
    Missing,   // no file: no tests kept yet
    Read,      // read; damaged lines, if any, left out
    Damaged,   // the file has no header of ours: nothing in it can be read
    Unreadable // could not be opened or read, or written by a later version: never written over
};

// The whole tests in `file`, oldest first, as far as they are whole.
KeptRead readKeptTests(FileSpec& file, std::vector<KeptTest>& tests);

// The file's text for `tests`, header first.
std::string keptTestsText(const std::vector<KeptTest>& tests);

// Adds `test` at the end of `file` (made when missing), keeping the whole tests it already holds
// and leaving out a test the file holds already (sameKeptTest), so a test that reaches the file
// twice (from memory and from its pending file) is there once. False, with the file as it was,
// when it could not be read or written; the caller says so.
bool appendKeptTest(FileSpec& file, const KeptTest& test);
bool appendKeptTests(FileSpec& file, const std::vector<KeptTest>& tests);

// Whether `a` and `b` are the same test: the same end time, kind and list.
bool sameKeptTest(const KeptTest& a, const KeptTest& b);
// `tests` with each of `more` it lacks (sameKeptTest) added at its end.
void addMissingKept(std::vector<KeptTest>& tests, const std::vector<KeptTest>& more);

// A test's line after its letter and tab, as the file writes it ("finishedAt<TAB>kind<TAB>...",
// LF ended, answers not included), and the test such a line (without its LF) stands for.
void appendKeptTestLine(std::string& text, const KeptTest& test);
bool parseKeptTestLine(std::string_view line, KeptTest& test);

// The word a kind is written as ("list", "retest", "practice").
const char* keptKindName(KeptKind kind);
