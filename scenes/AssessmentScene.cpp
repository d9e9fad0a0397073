#include "scenes/AssessmentScene.h"

#include "foundation/Clock.h"
#include "framework/SceneManager.h"
#include "media/CharacterSet.h"
#include "media/ImageSet.h"
#include "players/ClassSettings.h"
#include "players/Player.h"
#include "players/Progress.h"
#include "scenes/AnswerTyping.h"
#include "scenes/ResourceNames.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

constexpr const char* kBackground = "Assessment BG";
// The same scenery without the picture card, the answer field and the typing hints.
constexpr const char* kResultBackground = "Calm BG";
constexpr int16_t kPictureX = 340, kPictureY = 140, kPictureLayer = 2;
// A height of 0 makes the text sprites exactly as tall as the font.
constexpr BoxRecord kAnswerField = {180, 0, 312, 300, 1};
constexpr BoxRecord kResultPanel = {360, 168, 218, 124, 2};
constexpr TextRecord kCompleteText = {"Test Complete", 360, 0, 218, 160, 1};
constexpr BoxRecord kScoreText = {360, 0, 218, 212, 1};

constexpr uint8_t kReturn = 0x0D;

} // namespace

AssessmentScene::~AssessmentScene() {
    stop();
}

void AssessmentScene::start() {
    interfaceBar_.start();
    interfaceBar_.enableReplay(false, false);
    interfaceBar_.enableHelp(false, false);
    interfaceBar_.enableNext(false);
    wordList_.start();

    ImageSet background;
    loadImageSet(background, resources::assessmentFolder, kBackground);
    background.select(0);
    gStage.drawIntoBackground(background.image(), background.width(), background.height());

    makeImageSprite(picture_, wordList_.pictureWidth(), wordList_.pictureHeight(), kPictureX,
                    kPictureY, kPictureLayer);
    makeTextSprite(answerField_, gSceneManager.largeFont(), kAnswerField);
    answerField_.setCentered();
    answerField_.setEnabled(false);
    clearWord();

    // The whole test, its pictures and sounds included, is in memory from here on: a teacher's
    // list deleted meanwhile does not stop the child finishing it.
    if (!takeNextTest(test_))
        test_ = builtInTest(currentPlayer.chosenList());
    gStage.startOneShot(kStartDelayMs);
    state_ = AwaitStart;
}

void AssessmentScene::stop() {
    review_.stop();
    clearWord();
    resultPanel_.disposeImage();
    completeText_.clear();
    scoreText_.clear();
    answerField_.clear();
    picture_.disposeImage();
    wordList_.stop();
    interfaceBar_.stop();
}

// ---- The course of the test

void AssessmentScene::frameTick() {
    switch (state_) {
    case BeginTest:
        beginTest();
        clearWord();
        gStage.startOneShot(kWordPauseMs);
        state_ = AwaitWord;
        break;
    case NextWord:
        clearWord();
        answerField_.clearText();
        if (!remaining_.empty()) {
            drawWord();
            presentWord();
            sayWord();
        } else {
            finishTest();
        }
        break;
    case OpenAnswer:
        interfaceBar_.enableHelp(true, true);
        answerField_.setEnabled(true);
        state_ = Answering;
        break;
    case Answering:
        answerField_.frameTick();
        break;
    case Finish:
        answerField_.setEnabled(false);
        gSceneManager.playCorrect();
        showResults();
        // On screen before the player file is written, so a warning about the file shows
        // over the result it is about.
        gStage.render();
        recordResult();
        state_ = Finished;
        break;
    case Finished:
        review_.frameTick();
        break;
    default:
        break;
    }
    interfaceBar_.frameTick();
}

// The states that move the test on act on their tick; otherwise the tick only passes on, to the
// answer's caret and the bar.
int32_t AssessmentScene::quietFrames() const {
    switch (state_) {
    case BeginTest:
    case NextWord:
    case OpenAnswer:
    case Finish:
        return 0;
    case Answering:
        return std::min(answerField_.quietFrames(), interfaceBar_.quietFrames());
    case Finished:
        return std::min(review_.quietFrames(), interfaceBar_.quietFrames());
    default:
        return interfaceBar_.quietFrames();
    }
}

void AssessmentScene::timerFired() {
    if (state_ == AwaitStart)
        state_ = BeginTest;
    else if (state_ == AwaitWord)
        state_ = NextWord;
}

void AssessmentScene::beginTest() {
    remaining_.clear();
    for (int32_t i = 0; i < int32_t(test_.words.size()); ++i)
        remaining_.push_back(i);
    current_ = -1;
    word_.clear();
    correct_ = 0;
    attempted_ = 0;
    answers_.clear();
    finishedAt_ = 0;
    startTick_ = ticks();
    saysSentences_ = sayEachWordInSentence();
}

// Uniformly among the words left; each entry of the list is asked exactly once.
void AssessmentScene::drawWord() {
    const auto drawn = remaining_.begin() + randomBelow(int32_t(remaining_.size()));
    current_ = *drawn;
    remaining_.erase(drawn);
    word_.assign(test_.words[size_t(current_)].word.c_str());
}

void AssessmentScene::presentWord() {
    wordList_.loadWord(test_.words[size_t(current_)], saysSentences_);
    wordList_.showPicture(picture_);
}

// A word without its sound is never announced as said, so the answer opens at once: the child
// still sees the picture and answers, and the word counts like every other.
void AssessmentScene::sayWord() {
    answerField_.setEnabled(false);
    wordList_.playWord();
    state_ = wordList_.voice().isLoaded() ? Saying : OpenAnswer;
}

void AssessmentScene::clearWord() {
    wordList_.clearPicture(picture_);
    wordList_.unload();
}

void AssessmentScene::submitAnswer() {
    gSceneManager.playButtonClick();
    const String& typed = answerField_.text();
    const bool right = word_.compareNoCase(typed.text()) == 0;
    if (right)
        ++correct_;
    ++attempted_;
    try {
        answers_.push_back(
            {0, 0, word_.text(), std::string(typed.text(), size_t(typed.length())), right});
    } catch (const std::bad_alloc&) {
        // The answer goes unrecorded; the count and the test carry on.
    }
    clearWord();
    answerField_.clearText();
    gStage.startOneShot(kWordPauseMs);
    state_ = AwaitWord;
}

void AssessmentScene::finishTest() {
    finishedAt_ = nowPacked();
    startTick_ = ticksSince(startTick_);
    state_ = Finish;
}

// The screen calms down to the result: the picture card, the answer field and the typing hints
// go, and the end of the test takes over below "Test Complete" and the percentage.
void AssessmentScene::showResults() {
    ImageSet calm;
    loadImageSet(calm, resources::assessmentFolder, kResultBackground);
    calm.select(0);
    gStage.drawIntoBackground(calm.image(), calm.width(), calm.height());
    answerField_.setVisible(false);
    picture_.setVisible(false);

    CharacterSet& font = gSceneManager.largeFont();
    makeImageSprite(resultPanel_, kResultPanel);
    resultPanel_.eraseAll();
    resultPanel_.frameAll(0x000000);
    resultPanel_.invalidate();
    makeTextSprite(completeText_, font, kCompleteText);
    completeText_.setCentered();
    makeTextSprite(scoreText_, font, kScoreText);
    scoreText_.setCentered();
    String score;
    score.format("%d%% correct.", percentCorrect(correct_, attempted_));
    scoreText_.setText(score.text());
    review_.begin(answers_, test_);
    interfaceBar_.enableNext(review_.hasNext());
}

// Next walks through the missed words and then asks for their retest; Replay says the word
// shown again.
void AssessmentScene::reviewCommand(int32_t code) {
    if (code == InterfaceScene::NextCommand) {
        review_.next();
        if (review_.retestWanted()) {
            startRetest();
            return;
        }
        interfaceBar_.enableNext(review_.hasNext());
        interfaceBar_.enableReplay(review_.shown() >= 0 && !review_.retestWanted(), false);
    } else if (code == InterfaceScene::ReplayCommand) {
        review_.sayAgain();
    }
}

// Called when the result shows and again by Stop; only the first call of a finished test adds
// it, with its answers. A file that cannot be written is said by the player; the result then
// waits in memory for the next save (at the latest, signing out).
void AssessmentScene::recordResult() {
    if (finishedAt_ == 0)
        return;
    keepResult(currentPlayer, test_, finishedAt_, correct_, attempted_, startTick_,
               std::move(answers_));
    answers_.clear();
    finishedAt_ = 0;
}

// The missed words, asked again as a test of their own, kept as a retest; the child stays
// signed in, and this scene gives way to the new one.
void AssessmentScene::startRetest() {
    setNextTest(retestOf(test_, review_.missedWords()));
    gMessenger.postSceneRequest(this, AssessmentSceneId);
    state_ = Leaving;
}

// ---- Input

void AssessmentScene::keyTyped(uint8_t c, bool shift, bool control, bool alt) {
    if (state_ == Answering) {
        if (c == kReturn) {
            submitAnswer();
        } else if (answerFits(answerField_, gSceneManager.largeFont(), c)) {
            gSceneManager.playKeyClick(c);
            answerField_.keyTyped(c, shift, control, alt);
            gStage.render(); // the keystroke shows now, not at the next frame
        }
    }
    interfaceBar_.keyTyped(c, shift, control, alt);
}

void AssessmentScene::mouseDown(int32_t x, int32_t y) {
    if (state_ == Answering)
        answerField_.mouseDown(x, y);
    interfaceBar_.mouseDown(x, y);
}

void AssessmentScene::mouseDrag(int32_t x, int32_t y) {
    if (state_ == Answering)
        answerField_.mouseDrag(x, y);
    interfaceBar_.mouseDrag(x, y);
}

// A click on the picture says the word again; what was typed stays.
void AssessmentScene::mouseUp(int32_t x, int32_t y) {
    if (state_ == Answering && picture_.hitTest(x, y))
        sayWord();
    else if (state_ == Finished && review_.isClickOnPicture(x, y))
        review_.sayAgain();
    interfaceBar_.mouseUp(x, y);
}

void AssessmentScene::mouseMove(int32_t x, int32_t y) {
    interfaceBar_.mouseMove(x, y);
}

void AssessmentScene::doubleClick(int32_t x, int32_t y) {
    if (state_ == Answering)
        answerField_.doubleClick(x, y);
}

// ---- Notices

void AssessmentScene::buttonDown(Sender sender) {
    interfaceBar_.buttonDown(sender);
}

void AssessmentScene::buttonClicked(Sender sender) {
    interfaceBar_.buttonClicked(sender);
}

void AssessmentScene::finished(Sender sender) {
    if (state_ == Saying && sender == &wordList_)
        state_ = OpenAnswer;
    wordList_.finished(sender);
    interfaceBar_.finished(sender);
}

// Stop signs out in any state and hands back to the map, once. Help (and the bar's own help
// after a minute without input) has nothing to offer during a test but quiet: it cuts the saying
// off, and a word cut before it was said once opens the answer all the same. Once the result
// shows, Next and Replay belong to the end of the test.
void AssessmentScene::command(Sender sender, int32_t code) {
    if (sender != &interfaceBar_ || state_ == Leaving)
        return;
    if (state_ == Finished && code != InterfaceScene::StopCommand) {
        reviewCommand(code);
        return;
    }
    if (code == InterfaceScene::HelpCommand) {
        wordList_.stopSaying();
        if (state_ == Saying)
            state_ = OpenAnswer;
        return;
    }
    if (code != InterfaceScene::StopCommand)
        return;
    wordList_.stopSaying();
    // Stop leaves nothing sounding: not the celebration of a perfect test either.
    if (state_ == Finished)
        gSceneManager.stopSharedSounds();
    recordResult();
    currentPlayer.close();
    gMessenger.postSceneRequest(this, MainSceneId);
    state_ = Leaving;
}

void AssessmentScene::activate(bool active) {
    interfaceBar_.activate(active);
    wordList_.activate(active);
}
