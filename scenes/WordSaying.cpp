#include "scenes/WordSaying.h"

#include "media/Sound.h"
#include "shell/Messenger.h"

void WordSaying::say(Sound& word, Sound* sentence) {
    cut();
    if (!word.isLoaded())
        return;
    word_ = &word;
    sentence_ = sentence != nullptr && sentence->isLoaded() ? sentence : nullptr;
    step_ = Step::FirstWord;
    word_->play();
}

void WordSaying::cut() {
    if (Sound* playing = current())
        playing->stop();
    // A first saying announced but not yet delivered belongs to the saying being cut.
    gMessenger.withdrawFinished(this);
    end();
}

void WordSaying::end() {
    word_ = nullptr;
    sentence_ = nullptr;
    step_ = Step::Idle;
}

Sound* WordSaying::current() const {
    switch (step_) {
    case Step::FirstWord:
    case Step::SecondWord:
        return word_;
    case Step::Sentence:
        return sentence_;
    case Step::Idle:
        break;
    }
    return nullptr;
}

// Only the end of the sound now playing moves the saying on; an end that is still playing again
// (the same word restarted) is not the end of this step.
void WordSaying::finished(Sender sender) {
    Sound* playing = current();
    if (playing == nullptr || sender != playing || playing->isPlaying())
        return;
    switch (step_) {
    case Step::FirstWord:
        if (sentence_ != nullptr) {
            step_ = Step::Sentence;
            sentence_->play();
        } else {
            end();
        }
        gMessenger.postFinished(this);
        break;
    case Step::Sentence:
        step_ = Step::SecondWord;
        word_->play();
        break;
    case Step::SecondWord:
    case Step::Idle:
        end();
        break;
    }
}

void WordSaying::activate(bool active) {
    if (Sound* playing = current())
        playing->pause(!active);
}
