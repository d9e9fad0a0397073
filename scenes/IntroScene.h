#pragma once
// The first screen: a black stage with the skip button, then the title picture with the credit
// line for two and a half seconds (less when the child clicks Skip or presses the space bar),
// then exactly one request for the main scene.

#include "framework/BaseScene.h"
#include "sprites/AnimatedSprite.h"
#include "sprites/ButtonSprite.h"

#include <cstdint>

class IntroScene : public BaseScene {
  public:
    enum Phase : int32_t { Idle = -1, Starting = 0, ShowingTitle = 1, Leaving = 2 };

    IntroScene() = default;
    ~IntroScene() override;

    void start() override;
    void stop() override;
    // Starts reading the title picture on another thread (media/ImageSet.h), to be called as soon
    // as the resource folders are known: by the first frame it is decoded.
    static void readAhead();

    void frameTick() override;
    void timerFired() override;
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;
    void keyTyped(uint8_t c, bool shift, bool control, bool alt) override;
    void buttonDown(Sender sender) override;
    void buttonClicked(Sender sender) override;
    int32_t quietFrames() const override;

    int32_t phase() const { return phase_; }
    const ButtonSprite& skipButton() const { return skipButton_; }
    const AnimatedSprite& creditLine() const { return creditLine_; }

    static constexpr int32_t kTitleMs = 2500;

  private:
    void showTitle(bool title);

    ButtonSprite skipButton_;
    AnimatedSprite creditLine_;
    int32_t phase_ = Idle;
};
