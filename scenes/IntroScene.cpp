#include "scenes/IntroScene.h"

#include "framework/SceneManager.h"
#include "media/ImageSet.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"

namespace {

constexpr const char* kFolder = "Intro";
constexpr const char* kTitle = "VT Title";
constexpr SpriteRecord kSkipButton = {"Skip Intro", 349, 542, 0};
constexpr SpriteRecord kCreditLine = {"VT Credits", 0, 568, 1};

} // namespace

IntroScene::~IntroScene() {
    stop();
}

void IntroScene::readAhead() {
    readAheadImageSet(kFolder, kTitle);
}

void IntroScene::start() {
    loadButton(skipButton_, kFolder, kSkipButton);
    loadAnimatedSprite(creditLine_, kFolder, kCreditLine);
    showTitle(false);
    phase_ = Starting;
}

void IntroScene::stop() {
    creditLine_.unload();
    skipButton_.unload();
}

// Black stage first; then the title picture (only its first image) with the credit line, shown
// at once rather than at the next frame.
void IntroScene::showTitle(bool title) {
    if (title) {
        ImageSet picture;
        loadImageSet(picture, kFolder, kTitle);
        picture.select(0);
        gStage.drawIntoBackground(picture.image(), picture.width(), picture.height());
    } else {
        gStage.clearBackground(0x000000);
    }
    creditLine_.setVisible(title);
    if (title)
        gStage.render();
}

void IntroScene::frameTick() {
    if (phase_ == Starting) {
        showTitle(true);
        gStage.startOneShot(kTitleMs);
        phase_ = ShowingTitle;
    } else if (phase_ == Leaving) {
        gMessenger.postSceneRequest(this, MainSceneId);
        phase_ = Idle;
    }
}

// Only the first tick (the title) and the one after the title ends (the request) act; while the
// title shows, the scene waits for the one-shot or the child, not for ticks.
int32_t IntroScene::quietFrames() const {
    return phase_ == Starting || phase_ == Leaving ? 0 : kQuietForever;
}

// The one-shot is left armed when the title is skipped; if it runs out later it reaches the
// next scene, which ignores it.
void IntroScene::timerFired() {
    if (phase_ == ShowingTitle)
        phase_ = Leaving;
}

void IntroScene::mouseDown(int32_t x, int32_t y) {
    if (phase_ == ShowingTitle)
        skipButton_.mouseDown(x, y);
}

void IntroScene::mouseUp(int32_t x, int32_t y) {
    if (phase_ == ShowingTitle)
        skipButton_.mouseUp(x, y);
}

void IntroScene::mouseMove(int32_t x, int32_t y) {
    if (phase_ == ShowingTitle)
        skipButton_.mouseMove(x, y);
}

void IntroScene::mouseDrag(int32_t x, int32_t y) {
    if (phase_ == ShowingTitle)
        skipButton_.mouseDrag(x, y);
}

void IntroScene::keyTyped(uint8_t c, bool, bool, bool) {
    if (phase_ == ShowingTitle && c == ' ')
        skipButton_.click();
}

void IntroScene::buttonDown(Sender sender) {
    if (phase_ == ShowingTitle && sender == &skipButton_)
        gSceneManager.playButtonClick();
}

void IntroScene::buttonClicked(Sender sender) {
    if (phase_ == ShowingTitle && sender == &skipButton_)
        phase_ = Leaving;
}
