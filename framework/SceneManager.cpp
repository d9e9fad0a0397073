#include "framework/SceneManager.h"

#include "foundation/FileSpec.h"
#include "framework/ResourceLocator.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"

#include <array>
#include <memory>
#include <utility>

SceneManager gSceneManager;

namespace {
constexpr const char* kGeneral = "General";
}

SceneManager::SceneManager() : ring_(std::make_unique<std::array<Sound, kRingSize>>()) {}

// Shutdown stops the manager; by process exit there is nothing left to release but memory.
SceneManager::~SceneManager() = default;

void SceneManager::start() {
    // The fonts are first drawn seconds after the title (the bar, the sign-in panel). Their
    // files are found now, so a missing one still stops the start; decoding and measuring them
    // (a few milliseconds) waits for their first use instead of holding back the first picture.
    fontFiles_ = std::make_unique<std::array<FileSpec, 2>>();
    gResourceLocator.requireGraphic((*fontFiles_)[0], kGeneral, "Arial 24");
    gResourceLocator.requireGraphic((*fontFiles_)[1], kGeneral, "Arial 18");
    // Found now, so a missing one still stops the start; opened at the first key typed, by when
    // the audio device has been opened behind the first picture (shell/Dispatch.cpp).
    loadSoundOnFirstPlay(spaceClick_, kGeneral, "Space Click");
    loadSoundOnFirstPlay(keyClick_, kGeneral, "Key Click");
    gStage.setHandler(this);
    switchTo(IntroSceneId);
    gStage.show(true);
}

void SceneManager::stop() {
    stopSharedSounds();
    if (gStage.exists())
        gStage.show(false);
    endScene();
    if (gStage.handler() == this)
        gStage.setHandler(nullptr);
    spaceClick_.unload();
    keyClick_.unload();
    fontFiles_.reset();
    smallFont_.clear();
    largeFont_.clear();
}

void SceneManager::loadFonts() {
    if (!fontFiles_)
        return;
    const std::unique_ptr<std::array<FileSpec, 2>> files = std::move(fontFiles_);
    largeFont_.load((*files)[0], true);
    smallFont_.load((*files)[1], true);
}

void SceneManager::switchTo(int32_t id) {
    current_.reset(factory_ ? factory_(id) : nullptr);
    if (current_)
        current_->start();
}

void SceneManager::endScene() {
    if (!current_)
        return;
    current_->stop();
    current_.reset();
}

// ---- Shared sounds

void SceneManager::playShared(const char* name) {
    Sound& slot = (*ring_)[size_t(ringIndex_)];
    loadSound(slot, kGeneral, name);
    slot.play();
    ringIndex_ = ringIndex_ < kRingSize - 1 ? ringIndex_ + 1 : 0;
}

void SceneManager::playButtonClick() {
    playShared("Button Click");
}

void SceneManager::playCorrect() {
    playShared("Correct");
}

void SceneManager::playKeyClick(uint8_t c) {
    // The space has its own click, printable ASCII and the Latin-1 letters and signs the key
    // click; control codes, arrows and the C1 controls stay silent.
    if (c == 0x20)
        spaceClick_.play();
    else if ((c > 0x20 && c < 0x80) || c > 0xA0)
        keyClick_.play();
}

void SceneManager::stopSharedSounds() {
    for (Sound& slot : *ring_)
        slot.unload();
}

// ---- Events: passed on unchanged to the current scene, dropped when there is none

template <class... Params, class... Args>
void SceneManager::forward(void (EventHandler::*operation)(Params...), Args... args) {
    if (current_)
        (current_.get()->*operation)(args...);
}

void SceneManager::frameTick() {
    forward(&EventHandler::frameTick);
}
void SceneManager::timerFired() {
    forward(&EventHandler::timerFired);
}
void SceneManager::mouseDown(int32_t x, int32_t y) {
    forward(&EventHandler::mouseDown, x, y);
}
void SceneManager::mouseUp(int32_t x, int32_t y) {
    forward(&EventHandler::mouseUp, x, y);
}
void SceneManager::mouseMove(int32_t x, int32_t y) {
    forward(&EventHandler::mouseMove, x, y);
}
void SceneManager::mouseDrag(int32_t x, int32_t y) {
    forward(&EventHandler::mouseDrag, x, y);
}
void SceneManager::doubleClick(int32_t x, int32_t y) {
    forward(&EventHandler::doubleClick, x, y);
}
void SceneManager::mouseWheel(int32_t x, int32_t y, int32_t notches) {
    forward(&EventHandler::mouseWheel, x, y, notches);
}
void SceneManager::keyTyped(uint8_t c, bool shift, bool control, bool alt) {
    forward(&EventHandler::keyTyped, c, shift, control, alt);
}
void SceneManager::buttonDown(Sender sender) {
    forward(&EventHandler::buttonDown, sender);
}
void SceneManager::buttonClicked(Sender sender) {
    forward(&EventHandler::buttonClicked, sender);
}
void SceneManager::finished(Sender sender) {
    forward(&EventHandler::finished, sender);
}
void SceneManager::command(Sender sender, int32_t code) {
    forward(&EventHandler::command, sender, code);
}

void SceneManager::sceneRequest(Sender sender, int32_t value) {
    if (!current_)
        return;
    if (sender != current_.get()) {
        current_->sceneRequest(sender, value); // from something the scene owns
        return;
    }
    gStage.setCursorMode(CursorWait);
    endScene();
    // Whatever the old scene and its sprites still had queued is for nobody now; a new object
    // at a freed address must not receive it as its own.
    gMessenger.withdrawAll();
    switchTo(value);
    gStage.setCursorMode(CursorArrow);
}

// Without a scene the ticks have nobody to reach.
int32_t SceneManager::quietFrames() const {
    return current_ ? current_->quietFrames() : kQuietForever;
}

void SceneManager::activate(bool active) {
    stopSharedSounds();
    forward(&EventHandler::activate, active);
}
