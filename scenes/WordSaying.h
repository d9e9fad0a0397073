#pragma once
// How a word is said to a child who is to spell it: the word, then a short sentence that uses
// it, then the word again, as a teacher says a spelling word. Without a sentence the word is said
// once. The sentence's clip carries its own short pauses before and after, so the three follow
// each other on their end notices alone, with no timer of ours.
//
// The saying owns no sound: its owner loads the word's and the sentence's sounds and hands them
// to `say`, forwards every finished notice (each end moves the saying on) and every activation
// change (the sound playing halts while the window is inactive and goes on afterwards). It
// announces, with a finished notice of its own, only the end of the word's first saying: that is
// when the child may start typing, so the sentence never holds a quick child up. Nothing is
// announced of the rest. `cut` ends the saying where it is, at once, with nothing announced.
//
// A notice already on its way when the saying was cut or started again is recognised as stale
// and ignored (the sounds take back their own queued ends when stopped; see media/Sound.h).

#include "framework/BaseScene.h"

#include <cstdint>

class Sound;

class WordSaying : public BaseScene {
  public:
    enum class Step : int32_t {
        Idle,       // nothing is being said
        FirstWord,  // the word, the first time
        Sentence,   // the sentence (with its pauses)
        SecondWord, // the word again
    };

    WordSaying() = default;
    ~WordSaying() override { cut(); }

    // From the start, stopping whatever this saying was playing. `sentence` may be null or not
    // loaded: the word is then said once. A word that is not loaded is never said, and its end is
    // never announced. The sounds are borrowed: they must stay loaded until the saying ends or is
    // cut (unloading one cuts nothing by itself).
    void say(Sound& word, Sound* sentence);
    void cut();

    Step step() const { return step_; }
    bool isSaying() const { return step_ != Step::Idle; }

    void stop() override { cut(); }
    void finished(Sender sender) override;
    void activate(bool active) override;

  private:
    Sound* current() const;
    void end(); // back to idle, with nothing to stop or take back

    Sound* word_ = nullptr;
    Sound* sentence_ = nullptr;
    Step step_ = Step::Idle;
};
