#pragma once
// A practice round, opened from the map: up to ten of the child's most-missed words
// (players/PracticeWords.h), each in four steps.
//
//   Look   the word shows under its picture and is said (word, sentence, word with the class's
//          choice of sentences on); Return or Next when ready.
//   Cover  the word goes under a flap and the answer field opens: the child writes it.
//   Check  Return judges it: right shows the word on green with the "Correct" chime; wrong
//          shows what was typed and the right spelling, the letters that differ marked.
//          Return or Next goes on to the next word.
//
// A word typed right twice leaves the round (PracticeRound); when none is left, the round ends
// with the celebration. Replay, or a click on the picture, says the word again at any step.
//
// A word shows the picture and voice of the list it was last missed in: the media set's for the
// built-in lists, the teacher's own for a teacher's list (read from the data folder); a word
// whose teacher's list has gone since shows the neutral picture and is not said.
//
// The answers are kept as a practice round beside the player file (players/KeptTests.h), when
// the round ends or Stop leaves it: never as a result of the player file, so the map, the
// results and the report stay as they were. Stop goes back to the map, the child still signed
// in.

#include "framework/BaseScene.h"
#include "scenes/InterfaceScene.h"
#include "scenes/PracticeRound.h"
#include "scenes/SpellingCard.h"
#include "scenes/TestWords.h"
#include "scenes/WordListScene.h"
#include "sprites/AnimatedSprite.h"
#include "sprites/ImageSprite.h"
#include "sprites/TextSprite.h"

#include <cstdint>

// The scene id the map asks for (beside framework/SceneManager.h's; 2 to 7 stay unused).
inline constexpr int32_t PracticeSceneId = 9;

// Whether the signed-in player has missed words to practise: the map offers practice then.
bool hasWordsToPractise();

class PracticeScene : public BaseScene {
  public:
    enum State : int32_t {
        Unset = -1,
        AwaitStart = 0, // waiting for the first timer
        Begin,          // the next frame chooses the words
        Look,           // the word shows and is said
        Write,          // the word is covered; the child types
        Check,          // right, or the difference shown
        Done,           // every word has left the round
        Leaving,        // Stop was pressed; the map replaces this scene
    };
    static constexpr int32_t kStartDelayMs = 200;

    PracticeScene() = default;
    ~PracticeScene() override;

    void start() override;
    void stop() override;

    void frameTick() override;
    void timerFired() override;
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;
    void doubleClick(int32_t x, int32_t y) override;
    void keyTyped(uint8_t c, bool shift, bool control, bool alt) override;
    void buttonDown(Sender sender) override;
    void buttonClicked(Sender sender) override;
    void finished(Sender sender) override;
    void command(Sender sender, int32_t code) override;
    void activate(bool active) override;
    int32_t quietFrames() const override;

    // ---- Reading (for tests and screenshots)
    int32_t state() const { return state_; }
    const PracticeRound& round() const { return round_; }
    const WordListScene& wordList() const { return wordList_; }
    const InterfaceScene& interfaceBar() const { return interfaceBar_; }
    const ImageSprite& picture() const { return picture_; }
    const SpellingCard& wordCard() const { return wordCard_; }
    const SpellingCard& typedCard() const { return typedCard_; }
    const TextSprite& answerField() const { return answerField_; }
    const TextSprite& instruction() const { return instruction_; }
    const TextSprite& hint() const { return hint_; }
    const AnimatedSprite& stars() const { return stars_; }

  private:
    void beginRound();
    void look();
    void write();
    void check();
    void goOn();
    void finishRound();
    void keep();
    void sayWord();
    void say(TextSprite& text, const char* line);
    TestWord mediaOf(const PracticeWord& word);

    InterfaceScene interfaceBar_;
    WordListScene wordList_;
    PracticeRound round_;
    // The teacher's list the last word came from, read once for the words that follow.
    std::string listKey_;
    TestWords listWords_;
    ImageSprite pictureCard_;
    ImageSprite picture_;
    SpellingCard wordCard_;
    ImageSprite answerBox_;
    TextSprite answerField_;
    SpellingCard typedCard_;
    TextSprite instruction_;
    TextSprite hint_;
    TextSprite counter_;
    ImageSprite donePanel_;
    AnimatedSprite stars_;
    int32_t starTicks_ = -1; // -1: no celebration running
    size_t kept_ = 0;        // answers of the round already kept
    uint32_t startTick_ = 0;
    int32_t state_ = Unset;
};
