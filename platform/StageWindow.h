#pragma once
// The stage window over the toolkit, seen from the rest of the program without toolkit types.
//
// The window does not decide anything: every event it receives goes, already translated, to a
// WindowSink that the shell implements (the window procedure). Keys arrive as the 8-bit
// characters the handlers expect (arrows 0x1C-0x1F, Return 0x0D, Backspace 0x08, Tab 0x09,
// Escape 0x1B, printable characters as Latin-1; nothing for Delete or while Alt alone is held),
// mouse positions in client coordinates (moves and releases only inside the client area). The
// sink must not let exceptions escape: this is a toolkit boundary.
//
// Painting copies the composed pixels of the sprite world; `repaint` asks for just the part that
// changed to be painted on the next turn of the loop.

#include "platform/Pixmap.h"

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
    virtual void onFrameTimer() = 0;
    virtual void onOneShotTimer() = 0;
    // The pump event posted by `postPump` arrived.
    virtual void onPosted() = 0;

  protected:
    ~WindowSink() = default;
};

enum class Cursor { Hidden, Arrow, Wait };

class StageWindow {
  public:
    // Creates the hidden, fixed-size window whose client area is width x height and which shows
    // `pixels` (not owned; must stay alive and keep that size while the window exists). It
    // becomes the owner of message boxes and dialogs.
    StageWindow(const char* title, int32_t width, int32_t height, const Pixmap* pixels,
                WindowSink* sink);
    ~StageWindow();
    StageWindow(const StageWindow&) = delete;
    StageWindow& operator=(const StageWindow&) = delete;

    // ---- Window
    void show(bool visible);
    bool isVisible() const;
    // Outer size chosen so that the client area is exactly the stage, centred on the screen.
    void centerOnScreen();
    // Brings the window to the front, restoring it first when minimised.
    void bringToFront();
    void setCursor(Cursor cursor);
    Cursor cursor() const;
    // Asks for `area` (client coordinates) to be repainted on a later turn of the loop.
    void repaint(const Rect& area);
    // Requests activation, as a click on the window would. Used after modal boxes where no
    // window manager gives the activation back.
    void activate();
    bool isActive() const;
    // Client area and outer frame on the screen, for checks.
    Rect clientRect() const;
    Rect frameRect() const;

    // ---- Timers (the frame timer repeats; the one-shot fires once per start)
    void startFrameTimer(int32_t ms);
    // A frame now, unless one is waiting, and the next a whole period later (a running frame
    // timer starts its period again).
    void frameNow();
    void stopFrameTimer();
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
