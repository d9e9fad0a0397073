/*
 * Runs a practice round as a scene. Its states go AwaitStart, Begin, Look, Write, Check, then back
 * to Look or on to Done, with Leaving after Stop. `start` makes the sprites and arms a one-shot
 * timer. `timerFired` moves the scene to Begin, and the next `frameTick` builds a PracticeRound
 * from every answer the child has given. Return or Next walks each word through Look, Write and
 * Check. `check` hands the typed text to the round, which judges it and moves on. `keep` stores
 * the answers not yet stored as a kept practice test, both when the round ends and on Stop.
 */
#include "scenes/PracticeScene.h"

#include "foundation/Clock.h"
#include "foundation/String.h"
#include "framework/SceneManager.h"
#include "media/CharacterSet.h"
#include "media/ImageSet.h"
#include "players/ClassSettings.h"
#include "players/KeptTests.h"
#include "players/Player.h"
#include "players/PracticeWords.h"
#include "players/Settings.h"
#include "players/TeacherLists.h"
#include "scenes/AnswerTyping.h"
#include "scenes/ResourceNames.h"
#include "scenes/SpellingDiff.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"

#include <algorithm>

namespace {

constexpr const char* kBackground = "Calm BG";
constexpr BoxRecord kPictureCard = {168, 168, 316, 106, 3};
constexpr int16_t kPictureX = 340, kPictureY = 130, kPictureLayer = 2;
constexpr BoxRecord kWordCard = {360, 56, 220, 290, 2};
constexpr BoxRecord kAnswerBox = {220, 52, 290, 354, 3};
// Boxes read {width, height, x, y, layer}. The field is 180 wide at x 310 inside the box 220 wide
// at x 290, leaving 20 on each side.
constexpr int16_t kAnswerWidth = 180, kAnswerX = 310, kAnswerLayer = 1;
constexpr BoxRecord kTypedCard = {360, 56, 220, 352, 2};
constexpr BoxRecord kInstruction = {600, 0, 100, 424, 1};
constexpr BoxRecord kHint = {600, 0, 100, 462, 1};
constexpr BoxRecord kCounter = {600, 0, 100, 490, 1};
// At the end the round's words give way to a panel where the result of a test shows, with the
// stars around it.
constexpr BoxRecord kDonePanel = {360, 168, 218, 124, 2};
// These move the three text lines into the done panel, which spans y 124 to 292. Their usual rows
// are 424, 462 and 490.
constexpr int16_t kDoneInstructionY = 165, kDoneHintY = 222, kDoneStopY = 250;
constexpr SpriteRecord kStars = {"Stars", 158, 88, 0};
// The stars advance one frame every two ticks and run through their frames twice. Twelve frames
// therefore last 48 ticks.
constexpr int32_t kStarTicksPerFrame = 2;
constexpr int32_t kStarPasses = 2;
constexpr uint32_t kAnswerFrame = 0x4D96FF;

// The carriage return, as `keyTyped` receives it.
constexpr uint8_t kReturn = 0x0D;

constexpr const char* kPracticeName = "Practice";

// The practice answers of every kind the child has: the answers file's tests, then the kept
// tests and practice rounds.
std::vector<AnsweredWord> answeredWords() {
    std::vector<AnsweredWord> words;
    std::vector<Answer> answers;
    FileSpec file;
    // Answers come from the answers file first, when the player has one.
    if (currentPlayer.answersFile(file))
        readAnswers(file, answers);
    // Answers not yet in the file (a save that failed, or the teacher's) count too.
    for (const Answer& answer : currentPlayer.answers())
        if (std::find(answers.begin(), answers.end(), answer) == answers.end())
            answers.push_back(answer);
    // Answers-file entries take their list number as a decimal key and are never marked as
    // practice.
    for (const Answer& answer : answers)
        words.push_back(
            {answer.finishedAt, std::to_string(answer.list), answer.word, answer.right, false});
    // Kept tests carry their own list key, and only practice rounds set the last field.
    for (const KeptTest& test : currentPlayer.keptTests())
        for (const Answer& answer : test.answers)
            words.push_back({test.finishedAt, test.listKey, answer.word, answer.right,
                             test.kind == KeptKind::Practice});
    return words;
}

// "0" to "19", "-1", "-2": a built-in list, as the answers file codes it.
bool isBuiltInListKey(const std::string& key) {
    // Keys are compared as `std::to_string` text, so "07" or " 7" never counts as built in.
    for (int32_t list = kPostTestList; list < kCourseLessonCount; ++list)
        if (key == std::to_string(list))
            return true;
    return false;
}

} // namespace

bool hasWordsToPractise() {
    // Uses the same answers and the same chooser as `beginRound`, with 1 as the second argument;
    // true when that yields any word.
    return !choosePracticeWords(answeredWords(), 1).empty();
}

PracticeScene::~PracticeScene() {
    // Stopping here releases the sprites, the word list and the bar even when the owner never
    // called `stop`.
    stop();
}

// No words are chosen here. The one-shot timer started at the end leads to Begin, and the round is
// built on the next frame.
void PracticeScene::start() {
    interfaceBar_.start();
    interfaceBar_.enableReplay(false, false);
    interfaceBar_.enableHelp(false, false);
    interfaceBar_.enableNext(false);
    wordList_.start();

    ImageSet background;
    loadImageSet(background, resources::assessmentFolder, kBackground);
    background.select(0);
    gStage.drawIntoBackground(background.image(), background.width(), background.height());

    const CharacterSet& large = gSceneManager.largeFont();
    const CharacterSet& small = gSceneManager.smallFont();
    makeImageSprite(pictureCard_, kPictureCard);
    pictureCard_.eraseAll();
    pictureCard_.frameAll(kAnswerFrame);
    // Sized by WordListScene's picture size, so `showPicture` fills it exactly.
    makeImageSprite(picture_, WordListScene::pictureWidth(), WordListScene::pictureHeight(),
                    kPictureX, kPictureY, kPictureLayer);
    wordCard_.make(kWordCard.width, kWordCard.height, kWordCard.x, kWordCard.y, kWordCard.layer);
    makeImageSprite(answerBox_, kAnswerBox);
    answerBox_.eraseAll();
    answerBox_.frameAll(kAnswerFrame);
    // Centred vertically in the answer box: y = 354 + (52 - font height) / 2.
    makeTextSprite(answerField_, large, "", kAnswerWidth, 0, kAnswerX,
                   kAnswerBox.y + (kAnswerBox.height - large.height()) / 2, kAnswerLayer);
    answerField_.setCentered();
    // Stays disabled until `write`, so typing in Look only reaches Return.
    answerField_.setEnabled(false);
    typedCard_.make(kTypedCard.width, kTypedCard.height, kTypedCard.x, kTypedCard.y,
                    kTypedCard.layer);
    // Shown only after a miss, in the place of the answer box.
    typedCard_.setVisible(false);
    makeTextSprite(instruction_, large, kInstruction);
    instruction_.setCentered();
    makeTextSprite(hint_, small, kHint);
    hint_.setCentered();
    makeTextSprite(counter_, small, kCounter);
    counter_.setCentered();

    gStage.startOneShot(kStartDelayMs);
    state_ = AwaitStart;
}

void PracticeScene::stop() {
    // Releases everything in the reverse order of making. The stars and the done panel are made
    // only by `finishRound`.
    stars_.unload();
    donePanel_.disposeImage();
    counter_.clear();
    hint_.clear();
    instruction_.clear();
    typedCard_.drop();
    answerField_.clear();
    answerBox_.disposeImage();
    wordCard_.drop();
    picture_.disposeImage();
    pictureCard_.disposeImage();
    wordList_.stop();
    interfaceBar_.stop();
}

// ---- The round

void PracticeScene::beginRound() {
    // A fresh round restarts `kept_` at 0, because `keep` indexes into the new round's answers.
    // `startTick_` times it for `elapsedMs`.
    round_ = PracticeRound(choosePracticeWords(answeredWords()));
    kept_ = 0;
    startTick_ = ticks();
    // With nothing to practise, the scene goes straight to Done without the panel or the stars.
    if (round_.isOver()) {
        say(instruction_, "Nothing to practise now.");
        say(hint_, "Press Stop to go back.");
        state_ = Done;
        return;
    }
    look();
}

void PracticeScene::say(TextSprite& text, const char* line) {
    text.setText(line);
}

void PracticeScene::sayWord() {
    wordList_.playWord();
}

void PracticeScene::look() {
    const PracticeWord& word = round_.current();
    wordList_.loadWord(mediaOf(word), sayEachWordInSentence());
    // Clearing first keeps the previous word's picture from showing when the new word has none.
    WordListScene::clearPicture(picture_);
    wordList_.showPicture(picture_);
    // The word is shown whole, with no marked letters.
    wordCard_.show(gSceneManager.largeFont(), word.word, {}, 0);
    typedCard_.setVisible(false);
    answerBox_.setVisible(true);
    answerField_.setVisible(true);
    answerField_.clearText();
    answerField_.setEnabled(false);
    say(instruction_, "Look at the word and listen.");
    say(hint_, "Press Return when you know it.");
    String left;
    // One word left reads "1 word to practise"; any other count takes the plural.
    left.format(round_.wordsLeft() == 1 ? "%d word to practise" : "%d words to practise",
                int32_t(round_.wordsLeft()));
    say(counter_, left.text());
    interfaceBar_.enableReplay(true, false);
    interfaceBar_.enableNext(true);
    sayWord();
    state_ = Look;
}

// Gives the word its picture and voice.
TestWord PracticeScene::mediaOf(const PracticeWord& word) {
    TestWord media;
    media.word = word.word;
    // For a built-in list, only the word text is set.
    if (isBuiltInListKey(word.listKey))
        return media;
    // The teacher list is loaded only when the key changes, so consecutive words from one list
    // read its file once. When loading fails, `listWords_` stays empty.
    if (word.listKey != listKey_) {
        listKey_ = word.listKey;
        listWords_ = TestWords();
        FileSpec folder;
        TeacherList list;
        if (folder.setFromPath(gSettings.dataPath().text()) &&
            loadTeacherList(folder, listKey_, list))
            listWords_ = teacherListTest(list);
    }
    // Takes the first entry of the one-word retest `retestOf` builds.
    const TestWords found = retestOf(listWords_, {word.word});
    media = found.words.front();
    // retestOf falls back on the media set, which has no such word: the neutral picture instead.
    media.fromMediaSet = false;
    return media;
}

void PracticeScene::write() {
    // Covering hides the letters the child must now write.
    wordCard_.cover();
    answerField_.clearText();
    answerField_.setEnabled(true);
    say(instruction_, "Now write it.");
    say(hint_, "Press Return when you are done.");
    // Next is off while writing, so only Return checks the answer.
    interfaceBar_.enableNext(false);
    state_ = Write;
}

void PracticeScene::check() {
    gSceneManager.playButtonClick();
    const String& typedText = answerField_.text();
    // Built with the field's length, so the whole typed text is judged.
    const std::string typed(typedText.text(), size_t(typedText.length()));
    // Copied before `answer`, which may erase the current word from the round.
    const std::string word = round_.current().word;
    answerField_.setEnabled(false);
    const CharacterSet& large = gSceneManager.largeFont();
    if (round_.answer(typed)) {
        gSceneManager.playCorrect();
        wordCard_.showOn(large, word, SpellingCard::kRightColour);
        say(instruction_, "Right!");
    } else {
        // The diff marks the differing letters on both cards. The typed card then replaces the
        // hidden answer box.
        const SpellingDiff diff = diffSpelling(typed, word);
        wordCard_.show(large, word, diff.right, SpellingCard::kMissedMark);
        answerBox_.setVisible(false);
        answerField_.setVisible(false);
        typedCard_.show(large, typed, diff.typed, SpellingCard::kWrongMark);
        typedCard_.setVisible(true);
        say(instruction_, "Nearly! Look at the marked letters.");
    }
    // Checked after `answer`, so the last word leaving the round offers to finish.
    say(hint_, round_.isOver() ? "Press Return to finish." : "Press Return for the next word.");
    interfaceBar_.enableNext(true);
    state_ = Check;
}

void PracticeScene::goOn() {
    // Reached from Check by Return or Next.
    if (round_.isOver())
        finishRound();
    else
        look();
}

void PracticeScene::finishRound() {
    // Keeps before unloading, so the round's answers are stored even if the rest fails to show.
    keep();
    wordList_.unload();
    WordListScene::clearPicture(picture_);
    for (ImageSprite* sprite : {&pictureCard_, &picture_, &answerBox_})
        sprite->setVisible(false);
    answerField_.setVisible(false);
    wordCard_.setVisible(false);
    typedCard_.setVisible(false);
    makeImageSprite(donePanel_, kDonePanel);
    donePanel_.eraseAll();
    donePanel_.frameAll(0x000000);
    instruction_.setPosition(kInstruction.x, kDoneInstructionY);
    hint_.setPosition(kHint.x, kDoneHintY);
    say(instruction_, "Well done!");
    say(hint_, "You know all your words.");
    // The counter line becomes the Stop hint inside the panel.
    counter_.setPosition(kCounter.x, kDoneStopY);
    say(counter_, "Press Stop to go back.");
    interfaceBar_.enableReplay(false, false);
    interfaceBar_.enableNext(false);
    gSceneManager.playShared("Celebrate");
    loadAnimatedSprite(stars_, resources::assessmentFolder, kStars);
    // Zero starts the star animation in `frameTick`; -1 later marks it over.
    starTicks_ = 0;
    state_ = Done;
}

// The answers given since the last keeping, as one practice round. The player says a failure.
void PracticeScene::keep() {
    const std::vector<Answer>& answers = round_.answers();
    // Nothing new, so no empty test is stored. Stop after `finishRound` lands here.
    if (kept_ >= answers.size())
        return;
    KeptTest test;
    // Every answer in this piece gets the same finish time as the test.
    test.finishedAt = nowPacked();
    test.kind = KeptKind::Practice;
    test.listKey = kPracticeName;
    test.listName = kPracticeName;
    test.elapsedMs = ticksSince(startTick_);
    for (size_t i = kept_; i < answers.size(); ++i) {
        Answer answer = answers[i];
        answer.finishedAt = test.finishedAt;
        if (answer.right)
            ++test.correct;
        ++test.attempted;
        test.answers.push_back(std::move(answer));
    }
    // Later keeps start after these answers.
    kept_ = answers.size();
    currentPlayer.keepTest(test);
}

// ---- Events

void PracticeScene::frameTick() {
    switch (state_) {
    case Begin:
        // Runs once: `beginRound` always leaves Begin for Look or Done.
        beginRound();
        break;
    case Write:
        answerField_.frameTick();
        break;
    case Done:
        if (starTicks_ >= 0) {
            const int32_t frames = stars_.frames().count();
            const int32_t step = starTicks_++ / kStarTicksPerFrame;
            // Step is ticks divided by 2. With 12 frames, ticks 0 to 47 show frame step % 12; at
            // tick 48 the step is 24, which hides the stars. A sprite without frames hides at
            // once.
            if (frames <= 0 || step >= frames * kStarPasses) {
                stars_.setVisible(false);
                starTicks_ = -1;
            } else {
                stars_.setFrame(step % frames);
            }
        }
        break;
    default:
        break;
    }
    interfaceBar_.frameTick();
}

int32_t PracticeScene::quietFrames() const {
    // Zero asks for every frame: Begin must build the round, and Done must animate the stars.
    switch (state_) {
    case Begin:
        return 0;
    case Write:
        // The smaller count wins, so the field's caret and the bar both keep their timing.
        return std::min(answerField_.quietFrames(), interfaceBar_.quietFrames());
    case Done:
        return starTicks_ >= 0 ? 0 : interfaceBar_.quietFrames();
    default:
        return interfaceBar_.quietFrames();
    }
}

void PracticeScene::timerFired() {
    // Only AwaitStart reacts, so a later timer never restarts the round.
    if (state_ == AwaitStart)
        state_ = Begin;
}

void PracticeScene::keyTyped(uint8_t c, bool shift, bool control, bool alt) {
    if (state_ == Write) {
        if (c == kReturn) {
            check();
        } else if (answerFits(answerField_, gSceneManager.largeFont(), c)) {
            gSceneManager.playKeyClick(c);
            answerField_.keyTyped(c, shift, control, alt);
            gStage.render();
        }
    } else if (c == kReturn && state_ == Look) {
        write();
    } else if (c == kReturn && state_ == Check) {
        goOn();
    }
    // The bar sees every key, whatever the state.
    interfaceBar_.keyTyped(c, shift, control, alt);
}

void PracticeScene::mouseDown(int32_t x, int32_t y) {
    if (state_ == Write)
        answerField_.mouseDown(x, y);
    interfaceBar_.mouseDown(x, y);
}

void PracticeScene::mouseDrag(int32_t x, int32_t y) {
    if (state_ == Write)
        answerField_.mouseDrag(x, y);
    interfaceBar_.mouseDrag(x, y);
}

void PracticeScene::mouseUp(int32_t x, int32_t y) {
    // A picture click says the word only while one is shown; in Done the media are unloaded.
    if ((state_ == Look || state_ == Write || state_ == Check) && picture_.hitTest(x, y))
        sayWord();
    interfaceBar_.mouseUp(x, y);
}

void PracticeScene::mouseMove(int32_t x, int32_t y) {
    interfaceBar_.mouseMove(x, y);
}

void PracticeScene::doubleClick(int32_t x, int32_t y) {
    if (state_ == Write)
        answerField_.doubleClick(x, y);
}

void PracticeScene::buttonDown(Sender sender) {
    interfaceBar_.buttonDown(sender);
}

void PracticeScene::buttonClicked(Sender sender) {
    interfaceBar_.buttonClicked(sender);
}

void PracticeScene::finished(Sender sender) {
    wordList_.finished(sender);
    interfaceBar_.finished(sender);
}

// Stop keeps what was practised and goes back to the map; Next moves on as Return does; Replay
// says the word again.
void PracticeScene::command(Sender sender, int32_t code) {
    // Only the bar's commands count. Leaving ignores everything, so Stop never keeps twice or
    // posts a second scene request.
    if (sender != &interfaceBar_ || state_ == Leaving)
        return;
    switch (code) {
    case InterfaceScene::StopCommand:
        // Keeps before leaving, so a round stopped midway still stores its answers.
        keep();
        gMessenger.postSceneRequest(this, MainSceneId);
        state_ = Leaving;
        break;
    case InterfaceScene::NextCommand:
        // Next does what Return does in Look and in Check.
        if (state_ == Look)
            write();
        else if (state_ == Check)
            goOn();
        break;
    case InterfaceScene::ReplayCommand:
        if (state_ == Look || state_ == Write || state_ == Check)
            sayWord();
        break;
    default:
        break;
    }
}

void PracticeScene::activate(bool active) {
    // Both the bar and the word list follow activation.
    interfaceBar_.activate(active);
    wordList_.activate(active);
}
