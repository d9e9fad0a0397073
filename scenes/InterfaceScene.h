#pragma once
// The control bar along the top of the map and the assessment: Replay, Stop, Help and Next, and
// the signed-in player's name and score centred between them.
//
// The bar is never the current scene. Its owner starts and stops it with itself, passes it the
// mouse and key events it receives and the button notices, and gets each press back as a
// posted command (codes below) with the bar as sender.
//
// The bar also watches for a child who has stopped doing anything: while Help is enabled and
// watched, it counts frame ticks; a press of the mouse, a key or a button starts the count
// again (moving the pointer does not). After a minute without any, it disables Help and asks
// for help itself with the Help command, exactly once: the owner re-enables Help when the help
// has been given. The count stands still, without restarting, while Help is disabled.

#include "framework/BaseScene.h"
#include "sprites/ButtonSprite.h"
#include "sprites/TextSprite.h"

#include <cstdint>

class InterfaceScene : public BaseScene {
  public:
    // Command codes posted to the owner.
    enum Command : int32_t { ReplayCommand = 0, StopCommand = 1, HelpCommand = 2, NextCommand = 3 };

    InterfaceScene() = default;
    ~InterfaceScene() override;

    void start() override;
    void stop() override;

    // ---- What the owner controls
    // Shows or hides the texts and all four buttons; restarts a running inactivity count.
    void setVisible(bool visible);
    // A disabled Replay ignores the mouse; with `busyLook` it shows its highlighted look
    // instead of the disabled one, so it reads as "busy" rather than "not available".
    void enableReplay(bool enabled, bool busyLook);
    // `watch` starts the inactivity count from 0; without it the watch is off.
    void enableHelp(bool enabled, bool watch);
    void enableNext(bool enabled);
    // The signed-in player's name and score; with nobody signed in the texts stay as they are.
    void showPlayer();

    // ---- Events
    void frameTick() override;
    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;
    void keyTyped(uint8_t c, bool shift, bool control, bool alt) override;
    void buttonDown(Sender sender) override;
    void buttonClicked(Sender sender) override;
    // The ticks left before the idle help is due; all of them while nothing is counted.
    int32_t quietFrames() const override;

    // ---- Reading (for owners and tests)
    // -1: the inactivity watch is off; otherwise frame ticks since the last activity.
    int32_t idleTicks() const { return idleTicks_; }
    const ButtonSprite& replayButton() const { return replayButton_; }
    const ButtonSprite& stopButton() const { return stopButton_; }
    const ButtonSprite& helpButton() const { return helpButton_; }
    const ButtonSprite& nextButton() const { return nextButton_; }
    const TextSprite& nameText() const { return nameText_; }
    const TextSprite& scoreText() const { return scoreText_; }

    static constexpr int32_t kIdleMs = 60000;

  private:
    void noteActivity();
    void giveHelp();
    void passToButtons(void (ButtonSprite::*operation)(int32_t, int32_t), int32_t x, int32_t y);
    ButtonSprite* buttonFor(Sender sender);

    ButtonSprite replayButton_;
    ButtonSprite stopButton_;
    ButtonSprite helpButton_;
    ButtonSprite nextButton_;
    TextSprite nameText_;
    TextSprite scoreText_;
    int32_t idleTicks_ = -1;
};
