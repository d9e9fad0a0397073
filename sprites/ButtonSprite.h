#pragma once
// A push button: an animated sprite whose picture holds its four looks, in this order:
//   0 disabled, 1 normal, 2 highlighted (pointer over it, or pressed and dragged off),
//   3 pressed (pressed with the pointer on it).
//
// A press on the button arms it and posts a button-down notice; a release on the armed button
// posts a button-clicked notice; a release anywhere disarms it. Notices are posted, never
// called, so the owner sees them after the mouse event has been handled. A disabled button shows
// look 0, fails every hit test and ignores the mouse. Buttons are never dragged.

#include "sprites/AnimatedSprite.h"

class ButtonSprite : public AnimatedSprite {
  public:
    enum Look : int32_t { Disabled = 0, Normal = 1, Highlighted = 2, Pressed = 3 };

    ButtonSprite() = default;

    // Loads the looks and shows Normal, or Disabled when the button is disabled.
    void load(platform::SpriteWorld* world, const FileSpec& file);
    void unload();

    void setEnabled(bool enabled);
    bool isArmed() const { return armed_; }
    // The effect of a click from the keyboard: button-down then button-clicked, when enabled.
    void click();

    void mouseDown(int32_t x, int32_t y) override;
    void mouseUp(int32_t x, int32_t y) override;
    void mouseMove(int32_t x, int32_t y) override;
    void mouseDrag(int32_t x, int32_t y) override;

  private:
    bool armed_ = false;
};
