#pragma once
// The words of one spelling test and where the test's result belongs.
//
// A test runs on a built-in list (a lesson's, the pre-test, the post-test), on a teacher's list,
// or on a given set of words (a retest of missed words). A built-in word's picture and sound are
// the media set's, found by the word's name; a teacher's word brings its own (PNG and WAV bytes
// kept with the list). The assessment asks the words and judges them alike: the whole typed text
// against the word, letters compared without regard to case (Latin-1 folding, as names are
// compared), so "é" is never "e" but "É" is "é".
//
// Where the result goes: a built-in lesson's or test's into the player file with its answers, as
// ever; a teacher's list's and a retest's into the kept tests beside it (players/KeptTests.h), so
// the player file stays as earlier versions of the program read it.
//
// The map (or the practice) hands the assessment its next test with `setNextTest`; an assessment
// started without one tests the player's chosen built-in list.

#include "players/Answers.h"
#include "players/KeptTests.h"

#include <cstdint>
#include <string>
#include <vector>

class Player;
struct TeacherList;

struct TestWord {
    std::string word;     // Latin-1, as asked and judged
    std::string sentence; // Latin-1; may be empty
    // The media set's picture and sound named after the word, or the bytes below.
    bool fromMediaSet = true;
    std::string picture;       // PNG bytes; empty: the neutral "listen" picture
    std::string wordSound;     // WAV bytes; empty: the word is not said
    std::string sentenceSound; // WAV bytes or empty

    bool operator==(const TestWord&) const = default;
};

enum class TestKind { BuiltIn, TeacherList, Retest };

struct TestWords {
    TestKind kind = TestKind::BuiltIn;
    // A built-in test's list as the player file codes it (0 to 19, kPreTestList, kPostTestList).
    int32_t builtInList = 0;
    // As KeptTest has them: a teacher's list's key, or the built-in list's number as text; the
    // name as shown ("Week 12", "Lesson 3", "Pre-Test").
    std::string listKey;
    std::string listName;
    std::vector<TestWord> words;
};

// "Lesson 1" to "Lesson 20", "Pre-Test", "Post-Test"; "" for a list that is none of them.
std::string builtInListName(int32_t list);

// The words of a built-in list (0 to 19, kPreTestList, kPostTestList); none for another number.
TestWords builtInTest(int32_t list);
// The words of a teacher's list, with its pictures and sounds.
TestWords teacherListTest(const TeacherList& list);
// A retest of `words` (in that order, a word given twice asked twice), each with its picture and
// sound from `source`, the test they were missed in; a word `source` lacks is a media-set word.
TestWords retestOf(const TestWords& source, const std::vector<std::string>& words);

// ---- Handing a test to the assessment
void setNextTest(TestWords test);
// Takes the test set since the last take; false when none was.
bool takeNextTest(TestWords& test);

// ---- The result
// Adds a finished test to `player` where it belongs and saves: a built-in test's result and
// answers to the player file, any other as a kept test. `answers` are in the order given; their
// finishedAt and list are set here.
void keepResult(Player& player, const TestWords& test, uint32_t finishedAt, int32_t correct,
                int32_t attempted, uint32_t elapsedMs, std::vector<Answer> answers);
