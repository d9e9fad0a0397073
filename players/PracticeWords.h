#pragma once
// Which words a child practises: the words the child has missed most in tests, newest first.
//
// Every wrong answer in a test (a lesson, a pre- or post-test, a test on a teacher's list or a
// retest) is one miss of its word. A word typed right twice in practice since its last miss has
// been learnt and is not chosen again until it is missed once more; a word right once keeps
// that, so it needs only one more right answer. Words are told apart by their letters without
// regard to case, so a word met in two lists is one word; its pictures and sounds come from
// the list of its last miss.
//
// The choice orders by misses (most first), then by the last miss (newest first), then by the
// word, and keeps at most `most`. It reads nothing itself: the caller gathers the answers from
// the answers file and the kept tests.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kPracticeWordCount = 10;
// Right answers in practice that make a word leave the round.
constexpr int32_t kPracticeRightToLeave = 2;

struct AnsweredWord {
    uint32_t finishedAt = 0; // packed end time of the test or practice round
    std::string listKey;     // "0".."19", "-1", "-2" for a built-in list, or a teacher's list's key
    std::string word;
    bool right = false;
    bool practice = false; // given in practice, not in a test
};

struct PracticeWord {
    std::string word;        // as asked at its last miss
    std::string listKey;     // the list of its last miss
    int32_t misses = 0;      // wrong answers in tests
    uint32_t lastMissed = 0; // packed end time of the test of its last miss
    int32_t rightSinceMiss =
        0; // right answers in practice since then (below kPracticeRightToLeave)
};

std::vector<PracticeWord> choosePracticeWords(const std::vector<AnsweredWord>& answers,
                                              size_t most = kPracticeWordCount);
