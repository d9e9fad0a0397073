#pragma once
// The end of a test, once the result shows: a short hint inside the result panel, a small
// celebration for a test without a miss, and a walk through the words missed.
//
// The assessment owns it, makes the result panel itself ("Test Complete" and the percentage)
// and calls `begin` with the test's answers. The hint then says what Next and Stop do. Each
// Next shows the following missed word below the panel: its picture, the word said again, what
// the child typed and the right spelling, the letters that differ marked in both. Replay or a
// click on the picture says the word again. After the last word Next asks for a retest of the
// missed words: `retestWanted` turns true and the owner starts it. Stop belongs to the owner
// and ends the walk at any time.
//
// A perfect test plays the celebration sound and runs the star animation once around the
// panel; nothing waits for it.
//
// The word's media come through the owner's word holder, from the test's own words, so a word
// shows the picture and voice the test itself used.

#include "framework/BaseScene.h"
#include "players/Answers.h"
#include "scenes/SpellingCard.h"
#include "scenes/TestWords.h"
#include "sprites/AnimatedSprite.h"
#include "sprites/ImageSprite.h"
#include "sprites/TextSprite.h"

#include <cstdint>
#include <vector>

class WordListScene;

class MissedWordsScene : public BaseScene {
  public:
    static constexpr int32_t kStarTicksPerFrame = 2;

    explicit MissedWordsScene(WordListScene& words) : words_(words) {}
    ~MissedWordsScene() override;

    void stop() override;

    // The result shows: the hint, and the celebration when nothing was missed. `test` gives each
    // word its picture and voice (the media set's, or a teacher's list's).
    void begin(const std::vector<Answer>& answers, const TestWords& test);
    // Next: the following missed word, or after the last one the wish for a retest.
    void next();
    // Says the word shown again.
    void sayAgain();
    bool isClickOnPicture(int32_t x, int32_t y) const { return picture_.hitTest(x, y); }

    void frameTick() override;
    int32_t quietFrames() const override;

    // ---- Reading
    const std::vector<Answer>& missed() const { return missed_; }
    // The missed words in the order asked, for their retest.
    std::vector<std::string> missedWords() const;
    // -1 before the first missed word shows.
    int32_t shown() const { return shown_; }
    bool retestWanted() const { return retestWanted_; }
    bool isCelebrating() const { return celebrating_; }
    bool hasNext() const { return !missed_.empty() && !retestWanted_; }
    const TextSprite& hintText() const { return hintText_; }
    const TextSprite& stopText() const { return stopText_; }
    const ImageSprite& panel() const { return panel_; }
    const ImageSprite& picture() const { return picture_; }
    const SpellingCard& typedCard() const { return typedCard_; }
    const SpellingCard& rightCard() const { return rightCard_; }
    const TextSprite& counterText() const { return counterText_; }
    const AnimatedSprite& stars() const { return stars_; }

  private:
    void showWord();
    void setHint(const char* text);

    WordListScene& words_;
    std::vector<Answer> missed_;
    std::vector<TestWord> media_; // one per missed word
    int32_t shown_ = -1;
    bool retestWanted_ = false;
    bool celebrating_ = false;
    int32_t starTicks_ = 0;

    TextSprite hintText_;
    TextSprite stopText_;
    ImageSprite panel_;
    ImageSprite picture_;
    TextSprite typedLabel_;
    TextSprite rightLabel_;
    SpellingCard typedCard_;
    SpellingCard rightCard_;
    TextSprite counterText_;
    AnimatedSprite stars_;
};
