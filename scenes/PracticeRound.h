#pragma once
// One practice round: the chosen words in turn, each asked until it has been typed right
// kPracticeRightToLeave times in practice (counting what it had since its last miss), when it
// leaves the round. After each answer the next word still in the round follows, so a word left
// alone is asked again until it leaves. Answers are judged as the test judges them: the whole
// typed text against the word, letters compared without regard to case.

#include "players/Answers.h"
#include "players/PracticeWords.h"

#include <cstddef>
#include <string>
#include <vector>

class PracticeRound {
  public:
    PracticeRound() = default;
    explicit PracticeRound(std::vector<PracticeWord> words);

    bool isOver() const { return words_.empty(); }
    size_t wordsLeft() const { return words_.size(); }
    // The word asked now; only while the round is not over.
    const PracticeWord& current() const { return words_[at_]; }
    // Judges `typed` against the current word, keeps the answer and moves on. True when right.
    bool answer(const std::string& typed);
    // Every answer given, in order (finishedAt is left 0 for the keeper to stamp).
    const std::vector<Answer>& answers() const { return answers_; }

  private:
    std::vector<PracticeWord> words_;
    size_t at_ = 0;
    std::vector<Answer> answers_;
};
