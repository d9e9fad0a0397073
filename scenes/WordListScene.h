#pragma once
// The media of the word being tested: its picture and its spoken sound. A built-in word's are
// found in "Word List" under the word's own text; a word missing either still gets tested, and
// the teacher is told once per word, in a warning box, what is missing. A teacher's word brings
// its picture (PNG) and sound (WAV) as bytes; one without a picture, or whose picture cannot be
// read, shows the media set's neutral "Listen" picture, and one without a readable sound is not
// said. Neither is a warning: the teacher chose so, or was told when the list was saved.
//
// The holder draws nothing of its own: the assessment gives it the picture sprite to paint
// into, forwards every finished notice (the holder passes on, as its own, only the end of the
// word it is speaking) and every activation change (the word halts while the window is
// inactive and goes on from the same point afterwards).

#include "foundation/String.h"
#include "framework/BaseScene.h"
#include "media/ImageSet.h"
#include "media/Sound.h"

#include <cstdint>

class ImageSprite;
struct TestWord;

class WordListScene : public BaseScene {
  public:
    WordListScene() = default;

    // The picture area the assessment's picture sprite is made with.
    static constexpr int32_t pictureWidth() { return 120; }
    static constexpr int32_t pictureHeight() { return 120; }

    // Releases the previous word, then loads what exists of this one and warns about the rest.
    void loadWord(const char* text);
    void loadWord(const TestWord& word);
    // The picture's current image at the sprite's top-left corner; the sprite redraws.
    void showPicture(ImageSprite& sprite) const;
    static void clearPicture(ImageSprite& sprite);
    // Speaks the word from its start; a word without a sound stays silent and never finishes.
    void playWord();
    void unload();

    void start() override {}
    void stop() override { unload(); }

    void finished(Sender sender) override;
    void activate(bool active) override;

    // ---- Reading
    const String& word() const { return word_; }
    const ImageSet& picture() const { return picture_; }
    const Sound& voice() const { return voice_; }

  private:
    void loadListenPicture();

    String word_;
    ImageSet picture_;
    Sound voice_;
    // The word is being spoken: its end is to be passed on.
    bool speaking_ = false;
};
