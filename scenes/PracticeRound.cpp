/*
 * Judges one practice answer and moves the round on. A word that leaves is erased in place, so the
 * same index then names the following word. With three words, erasing at 2 wraps to 0.
 */
#include "scenes/PracticeRound.h"

#include "foundation/String.h"

PracticeRound::PracticeRound(std::vector<PracticeWord> words) : words_(std::move(words)) {}

bool PracticeRound::answer(const std::string& typed) {
    if (isOver())
        return false;
    PracticeWord& word = words_[at_];
    const bool right = String(word.word.c_str()).compareNoCase(typed.c_str()) == 0;
    answers_.push_back({0, 0, word.word, typed, right});
    if (right && ++word.rightSinceMiss >= kPracticeRightToLeave) {
        words_.erase(words_.begin() + std::ptrdiff_t(at_));
        if (at_ >= words_.size())
            at_ = 0;
    } else {
        at_ = (at_ + 1) % words_.size();
    }
    return right;
}
