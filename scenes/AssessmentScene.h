#pragma once
// The spelling test. Every word of the test (scenes/TestWords.h: the chosen built-in list, a
// teacher's list, or the words of a retest) is asked once, in random order (a word listed twice
// is asked twice): after a second of empty picture the word's picture shows and the word is
// spoken, and only when it has been said does the answer field open. With the class's choice of
// sentences on (players/ClassSettings.h, read as each test begins) the word is said, then a
// sentence that uses it, then the word again (scenes/WordSaying.h); the field still opens when
// the word has been said the first time, and the rest of the saying goes on while the child
// types. A click on the picture says it all again. Return, Stop and Help cut the saying off at
// once. Return judges the whole typed text against the word, letters compared without regard
// to case. When the list is exhausted the screen calms down to the result panel: "Test
// Complete", the percentage of correct answers and, inside the panel, what Next and Stop do. The
// end of the test is its own piece (MissedWordsScene): a celebration without a miss, otherwise
// the missed words one by one with their right spelling, then a retest of them.
//
// The result, and every answer as typed with its word and judgement, are added to the player and
// written the moment the result shows (where the test's kind belongs, see TestWords.h), so closing
// the window afterwards loses nothing; Stop then only signs the child out and hands back to the
// map's sign-in. A test stopped before its end records nothing.
//
// Time moves by the stage's events: the one-shot timer ends the pauses, frame ticks carry out
// what the timer or a notice asked for, and the word holder's `finished` says the word was said.

#include "foundation/String.h"
#include "framework/BaseScene.h"
#include "players/Answers.h"
#include "scenes/InterfaceScene.h"
#include "scenes/MissedWordsScene.h"
#include "scenes/TestWords.h"
#include "scenes/WordListScene.h"
#include "sprites/ImageSprite.h"
#include "sprites/TextSprite.h"

#include <cstdint>
#include <vector>

class AssessmentScene : public BaseScene {
  public:
    enum State : int32_t {
        Unset = -1,
        AwaitStart = 0, // waiting 200 ms for the first timer
        BeginTest,      // the next frame starts the test
        AwaitWord,      // a second's pause before the next word
        NextWord,       // the next frame asks the next word or ends the test
        Saying,         // the word is being said the first time; no typing
        OpenAnswer,     // the next frame opens the answer field
        Answering,      // the child types the answer
        Finish,         // the next frame shows the result
        Finished,       // the result shows; only Stop leads on
        Leaving,        // Stop was pressed; the map's sign-in replaces this scene
    };

    static constexpr int32_t kStartDelayMs = 200;
    static constexpr int32_t kWordPauseMs = 1000;

    AssessmentScene() = default;
    ~AssessmentScene() override;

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

    // ---- What the test has reached
    int32_t state() const { return state_; }
    int32_t testList() const { return test_.builtInList; }
    const TestWords& test() const { return test_; }
    const String& word() const { return word_; }
    int32_t wordsLeft() const { return int32_t(remaining_.size()); }
    int32_t correct() const { return correct_; }
    int32_t attempted() const { return attempted_; }
    bool saysSentences() const { return saysSentences_; }
    const WordListScene& wordList() const { return wordList_; }

    // ---- The screen
    const InterfaceScene& interfaceBar() const { return interfaceBar_; }
    const ImageSprite& picture() const { return picture_; }
    const TextSprite& answerField() const { return answerField_; }
    const ImageSprite& resultPanel() const { return resultPanel_; }
    const TextSprite& completeText() const { return completeText_; }
    const TextSprite& scoreText() const { return scoreText_; }
    const TextSprite& nextStepText() const { return review_.stopText(); }
    const MissedWordsScene& review() const { return review_; }

  private:
    void beginTest();
    void drawWord();
    void presentWord();
    void sayWord();
    void clearWord();
    void submitAnswer();
    void finishTest();
    void showResults();
    void recordResult();
    void reviewCommand(int32_t code);
    void startRetest();

    InterfaceScene interfaceBar_;
    WordListScene wordList_;
    ImageSprite picture_;
    TextSprite answerField_;
    ImageSprite resultPanel_;
    TextSprite completeText_;
    TextSprite scoreText_;
    MissedWordsScene review_{wordList_};
    TestWords test_;
    std::vector<int32_t> remaining_; // the words not asked yet, as indexes into test_.words
    int32_t current_ = -1;           // the word asked, -1 none
    String word_;
    int32_t correct_ = 0;
    int32_t attempted_ = 0;
    std::vector<Answer> answers_; // this test's, in the order given
    uint32_t finishedAt_ = 0;     // packed; 0 while no finished test waits to be recorded
    uint32_t startTick_ = 0;      // ticks at the start; the elapsed milliseconds once finished
    bool saysSentences_ = false;  // this test says word, sentence, word
    int32_t state_ = Unset;
};
