#include "scenes/InterfaceScene.h"

#include "foundation/String.h"
#include "framework/SceneManager.h"
#include "players/Player.h"
#include "scenes/ResourceNames.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"

#include <algorithm>

namespace {

constexpr const char* kFolder = resources::interfaceFolder;
constexpr SpriteRecord kReplayButton = {"Replay Button", 47, 37, 0};
constexpr SpriteRecord kStopButton = {"Stop Button", 177, 2, 0};
constexpr SpriteRecord kHelpButton = {"Help Button", 563, 3, 0};
constexpr SpriteRecord kNextButton = {"Next Button", 678, 34, 0};
constexpr BoxRecord kNameBox = {265, 28, 267, 9, 0};
constexpr BoxRecord kScoreBox = {146, 24, 330, 53, 0};

} // namespace

InterfaceScene::~InterfaceScene() {
    stop();
}

void InterfaceScene::start() {
    loadButton(replayButton_, kFolder, kReplayButton);
    loadButton(stopButton_, kFolder, kStopButton);
    loadButton(helpButton_, kFolder, kHelpButton);
    loadButton(nextButton_, kFolder, kNextButton);
    makeTextSprite(nameText_, gSceneManager.largeFont(), kNameBox);
    nameText_.setCentered();
    makeTextSprite(scoreText_, gSceneManager.smallFont(), kScoreBox);
    scoreText_.setCentered();
    showPlayer();
}

// A stopped bar watches nothing: a later start waits for the owner's enableHelp.
void InterfaceScene::stop() {
    scoreText_.clear();
    nameText_.clear();
    nextButton_.unload();
    helpButton_.unload();
    stopButton_.unload();
    replayButton_.unload();
    idleTicks_ = -1;
}

// ---- What the owner controls

void InterfaceScene::setVisible(bool visible) {
    noteActivity();
    nameText_.setVisible(visible);
    scoreText_.setVisible(visible);
    replayButton_.setVisible(visible);
    stopButton_.setVisible(visible);
    helpButton_.setVisible(visible);
    nextButton_.setVisible(visible);
}

void InterfaceScene::enableReplay(bool enabled, bool busyLook) {
    replayButton_.setEnabled(enabled);
    // Set the look every time: the button keeps its frame when its state does not change, and
    // a busy button made plainly unavailable must not go on looking busy.
    if (!enabled)
        replayButton_.setFrame(busyLook ? ButtonSprite::Highlighted : ButtonSprite::Disabled);
}

void InterfaceScene::enableHelp(bool enabled, bool watch) {
    idleTicks_ = watch ? 0 : -1;
    helpButton_.setEnabled(enabled);
}

void InterfaceScene::enableNext(bool enabled) {
    nextButton_.setEnabled(enabled);
}

void InterfaceScene::showPlayer() {
    if (!currentPlayer.isSignedIn())
        return;
    nameText_.setText(currentPlayer.name().text());
    String score;
    score.format("%d", currentPlayer.score());
    scoreText_.setText(score.text());
}

// ---- Events

void InterfaceScene::frameTick() {
    if (!helpButton_.isEnabled() || idleTicks_ < 0)
        return;
    if (++idleTicks_ > gStage.msToFrames(kIdleMs))
        giveHelp();
}

// The tick that takes the count past the limit gives the help; the ones before only count.
int32_t InterfaceScene::quietFrames() const {
    if (!helpButton_.isEnabled() || idleTicks_ < 0)
        return kQuietForever;
    return std::max(gStage.msToFrames(kIdleMs) - idleTicks_, 0);
}

void InterfaceScene::mouseDown(int32_t x, int32_t y) {
    noteActivity();
    passToButtons(&ButtonSprite::mouseDown, x, y);
}

// Releases and pointer moves reach the buttons but are no sign of a child at work: a hand
// resting on the mouse must not hold the help back.
void InterfaceScene::mouseUp(int32_t x, int32_t y) {
    passToButtons(&ButtonSprite::mouseUp, x, y);
}

void InterfaceScene::mouseMove(int32_t x, int32_t y) {
    passToButtons(&ButtonSprite::mouseMove, x, y);
}

void InterfaceScene::mouseDrag(int32_t x, int32_t y) {
    passToButtons(&ButtonSprite::mouseDrag, x, y);
}

// A key shows the child is there; the bar has no keys of its own, so none reaches a button.
void InterfaceScene::keyTyped(uint8_t, bool, bool, bool) {
    noteActivity();
}

void InterfaceScene::buttonDown(Sender sender) {
    noteActivity();
    if (buttonFor(sender))
        gSceneManager.playButtonClick();
}

// A click reaches us a turn after the release; a button disabled in between (Help by the
// inactivity watch or by the owner) no longer stands for its command, so the click is dropped.
// That also keeps Help from firing twice.
void InterfaceScene::buttonClicked(Sender sender) {
    ButtonSprite* button = buttonFor(sender);
    if (!button || !button->isEnabled())
        return;
    if (button == &replayButton_)
        gMessenger.postCommand(this, ReplayCommand);
    else if (button == &stopButton_)
        gMessenger.postCommand(this, StopCommand);
    else if (button == &helpButton_)
        giveHelp();
    else
        gMessenger.postCommand(this, NextCommand);
}

// ---- Helpers

void InterfaceScene::noteActivity() {
    if (idleTicks_ >= 0)
        idleTicks_ = 0;
}

void InterfaceScene::giveHelp() {
    idleTicks_ = -1;
    helpButton_.setEnabled(false);
    gMessenger.postCommand(this, HelpCommand);
}

void InterfaceScene::passToButtons(void (ButtonSprite::*operation)(int32_t, int32_t), int32_t x,
                                   int32_t y) {
    (replayButton_.*operation)(x, y);
    (stopButton_.*operation)(x, y);
    (helpButton_.*operation)(x, y);
    (nextButton_.*operation)(x, y);
}

ButtonSprite* InterfaceScene::buttonFor(Sender sender) {
    for (ButtonSprite* button : {&replayButton_, &stopButton_, &helpButton_, &nextButton_})
        if (sender == button)
            return button;
    return nullptr;
}
