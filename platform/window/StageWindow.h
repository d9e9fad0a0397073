#pragma once
// platform/window/ - the window the stage lives in. The application object and its message loop
// (Application.h), this stage window and where the stage shows in it at any size
// (StageWindowScale.h), the owner of every box and dialog (OwnerWindow.h), and the sprite world
// that composes the stage's pixels (SpriteWorld.h). Everything above sees stage pixels only.
//
// The stage window over the toolkit, seen from the rest of the program without toolkit types.
//
// The window does not decide anything: every event it receives goes, already translated, to a
// WindowSink that the shell implements (the window procedure). Keys arrive as the 8-bit
// characters the handlers expect (arrows 0x1C-0x1F, Return 0x0D, Backspace 0x08, Tab 0x09,
// Escape 0x1B, printable characters as Latin-1; nothing for Delete or while Alt alone is held),
// mouse positions in stage coordinates (moves and releases only over the stage). The sink must
// not let exceptions escape: this is a toolkit boundary.
//
// The window may be resized, maximised or full screen (F11 toggles; the key goes to no handler):
// the stage keeps its size and is shown scaled to fit, centred, with black around it
// (StageWindowScale.h). Everything outside this file sees only the stage: positions, areas to
// repaint and sizes are stage pixels; a press on the border delivers nothing.
//
// Painting copies the composed pixels of the sprite world, scaled; `repaint` asks for just the
// part that changed to be scaled and painted on the next turn of the loop.
//
// Frames and the one-shot are precise timers. A timer's timeout only posts the frame, which runs
// as an event: the toolkit does not fire a timer again while its previous timeout is still
// running, so a frame whose handler opens a box would otherwise hold every later frame until
// the box closed. At most one frame waits at a time.

#include "platform/pictures/Pixmap.h"

#include <cstdint>
#include <memory>

namespace platform {

class WindowSink {
  public:
    virtual void onActivate(bool active) = 0;
    // Before the window copies the composed pixels: the moment to bring them up to date.
    virtual void onPaint() = 0;
    // A close request from any source (title bar, keyboard, task bar, window manager).
    virtual void onClose() = 0;
    virtual void onChar(uint8_t c, bool shift, bool control, bool alt) = 0;
    virtual void onMouseMove(int32_t x, int32_t y, bool leftDown) = 0;
    virtual void onMouseDown(int32_t x, int32_t y) = 0;
    virtual void onMouseUp(int32_t x, int32_t y) = 0;
    virtual void onDoubleClick(int32_t x, int32_t y) = 0;
    // Whole notches of the wheel, positive towards the user.
    virtual void onWheel(int32_t x, int32_t y, int32_t notches) = 0;
    virtual void onFrameTimer() = 0;
    virtual void onOneShotTimer() = 0;
    // The pump event posted by `postPump` arrived.
    virtual void onPosted() = 0;

  protected:
    ~WindowSink() = default;
};

enum class Cursor { Hidden, Arrow, Wait };

// Whether the stage window shows full screen when it first shows (the settings file, the
// command line). Set before the window is made.
void setFullScreenAtStart(bool fullScreen);

class StageWindow {
  public:
    // Creates the hidden window for a stage of width x height, which shows `pixels` (not owned;
    // must stay alive and keep that size while the window exists). Its client area is the
    // stage's size at first and never smaller. It becomes the owner of message boxes and
    // dialogs.
    StageWindow(const char* title, int32_t width, int32_t height, const Pixmap* pixels,
                WindowSink* sink);
    ~StageWindow();
    StageWindow(const StageWindow&) = delete;
    StageWindow& operator=(const StageWindow&) = delete;

    // ---- Window
    void show(bool visible);
    bool isVisible() const;
    // Centres the window on the screen (nothing while full screen or maximised).
    void centerOnScreen();
    // Full screen, or back to a window.
    void setFullScreen(bool fullScreen);
    bool isFullScreen() const;
    // Brings the window to the front, restoring it first when minimised.
    void bringToFront();
    void setCursor(Cursor cursor);
    Cursor cursor() const;
    // Asks for `area` (stage coordinates) to be repainted on a later turn of the loop.
    void repaint(const Rect& area);
    // Requests activation, as a click on the window would. Used after modal boxes where no
    // window manager gives the activation back.
    void activate();
    bool isActive() const;
    // Client area and outer frame on the screen, for checks.
    Rect clientRect() const;
    Rect frameRect() const;

    // ---- Timers
    // Frames: the window does not keep the beat itself. Each frame is armed for when it is due
    // (`armFrame`, by the shell after every frame and event), so that a still stage can leave
    // its frames held for as long as nothing needs them. `startFrameTimer` arms the first frame
    // a period on; `stopFrameTimer` ends the frames (a frame already posted is dropped too).
    void startFrameTimer(int32_t ms);
    // A frame now, unless one is waiting, and the next a whole period later.
    void frameNow();
    void stopFrameTimer();
    // The next frame in `ms` (replacing the one armed); a negative `ms` holds the frames until
    // the next arming. Nothing while the frames are stopped.
    void armFrame(int32_t ms);
    // Milliseconds the armed frame was armed for; -1 when the frames are held or stopped.
    int32_t armedFrameInterval() const;
    // Forgets a frame that was posted but has not run yet.
    void dropPostedFrame();
    void startOneShot(int32_t ms);
    void stopOneShot();
    bool oneShotRunning() const;
    // Milliseconds until the one-shot fires; -1 when it is not running.
    int32_t oneShotRemaining() const;

    // ---- Posted work: one pump event per call, delivered as onPosted on a later turn.
    void postPump();

    // The toolkit widget, for code in platform/ only.
    void* nativeWidget() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
