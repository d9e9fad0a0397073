#pragma once
// The stage: the one 800 x 600 window, its sprite world (background layer plus composition),
// its two timers and the one active event handler.
//
// `create` builds the hidden window, the sprite world and starts the 40 ms frames (held back
// while the stage is still, see shell/Dispatch.h); the scene manager shows the window once its
// first scene runs. Drawing never goes straight to the
// window: scenes change the background or sprites, which marks areas dirty, and the next frame
// (or `render`) recomposes just those areas and repaints just that part of the window.
//
// Activation: input, frame ticks, the one-shot timer and posted notices reach the handler only
// while the window is active (see shell/Dispatch.h). A one-shot armed when the window loses
// activation is stopped and re-armed with its full interval when the window is active again.
// A message box or dialog counts as leaving the window: the stage goes out of play when the
// first opens and comes back when the last closes (shell/Dispatch.h). The handler hears of each
// change once, however often the window system reports it.

#include "platform/window/StageWindow.h"

#include <cstdint>
#include <memory>

class EventHandler;

namespace platform {
class SpriteWorld;
} // namespace platform

enum CursorMode : int32_t {
    CursorHidden = 0,
    CursorArrow = 1,
    CursorWait = 2,
};

constexpr int32_t kFrameTimerId = 1000;
constexpr int32_t kOneShotTimerId = 2000;

class Stage {
  public:
    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // ---- Life
    // Builds the hidden window, the layers and the sprite world and starts the frame timer.
    // Throws ErrorDescriptor* (e.g. "The screen must be set to at least 800 x 600."); whatever
    // was built is left for `destroy`.
    void create(const char* title, int32_t width, int32_t height, int32_t framePeriod);
    // Releases whatever exists; safe after a failed or no `create`, and twice.
    void destroy();
    bool exists() const { return window_ != nullptr; }

    // ---- Size and drawing
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // Null before `create` and after `destroy`.
    platform::SpriteWorld* spriteWorld() const { return world_.get(); }
    void clearBackground(uint32_t colour); // 0x00RRGGBB
    // Draws `image` into the background at (0, 0), at most width x height of it (the image
    // set's own size), and invalidates the world. Alpha-0 pixels leave the background as it
    // was. The image set chooses which of its images to pass (media/ImageSet).
    void drawIntoBackground(const platform::Pixmap& image, int32_t width, int32_t height);
    // Services every playing movie, then recomposes and repaints what changed, now.
    void render();
    // Whether the next frame has work of its own: dirty areas to recompose, or a movie or sound
    // playing that must be serviced on every frame.
    bool needsFrames() const;

    // ---- Window
    void show(bool visible);
    void setCursorMode(int32_t mode);
    bool cursorHidden() const { return cursorHidden_; }
    void centerOnScreen();
    bool placed() const { return placed_; }
    // The quit question; true when the user chose OK.
    bool confirmQuit();

    // ---- Time
    int32_t framePeriod() const { return framePeriod_; }
    // (ms - 1) / framePeriod + 1: 0 and 40 ms give 1 frame, 41 ms gives 2 (at 40 ms a frame).
    int32_t msToFrames(int32_t ms) const;
    // Arms the one-shot timer (restarting it when armed) and remembers the interval.
    void startOneShot(int32_t ms);
    void stopOneShot();
    // The remembered interval, -1 when none is armed.
    int32_t oneShotInterval() const { return oneShotInterval_; }
    // Whether the one-shot timer is actually running (it is not while the window is inactive).
    bool oneShotRunning() const;

    // ---- Events
    void setHandler(EventHandler* handler) { handler_ = handler; }
    EventHandler* handler() const { return handler_; }
    // Activation change, from the window or a box (the first call also centres the window); a
    // call that changes nothing is ignored. Once a quit is pending the handler is not told.
    void setActive(bool active);
    bool active() const { return active_; }

    // The platform window (for the dispatch and the tests); null when none.
    platform::StageWindow* window() const { return window_.get(); }

  private:
    std::unique_ptr<platform::StageWindow> window_;
    std::unique_ptr<platform::SpriteWorld> world_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t framePeriod_ = 0;
    int32_t oneShotInterval_ = -1;
    bool placed_ = false;
    bool framedOnce_ = false; // the first active frame was brought forward
    bool active_ = false;
    bool cursorHidden_ = false;
    platform::Cursor shape_ = platform::Cursor::Arrow; // shown again when unhidden
    EventHandler* handler_ = nullptr;
};

extern Stage gStage;
