#pragma once
// The window procedure: how events reach the stage's active handler.
//
// Everything runs on the message-loop thread. The window (platform/window/StageWindow) hands each
// event, translated, to the dispatch below, which
//  - delivers input, frame ticks, the one-shot timer and notices only while the stage is active
//    and has a handler (`activate` itself always goes through);
//  - takes the stage out of play the moment a box or dialog opens (platform::ModalScope), before
//    its own loop runs, and gives it back when the last one closes: a scene is never re-entered
//    from inside its own box. The window's own activation reports are ignored meanwhile, so the
//    handler sees one `activate(false)` and one `activate(true)`;
//  - delivers nothing at all to the handler once a quit is pending (no ticks, one-shot, input,
//    notices or activation changes): the error box and the shutdown run undisturbed;
//  - services all movies and recomposes the sprite world on every frame tick, active or not, so
//    movies and sprite animation keep running behind another window;
//  - lets a still stage sleep: after every tick and every other event it works out how many
//    frames may pass without a wake-up. None while the sprite world has dirty areas, a movie or
//    sound plays (platform::anyServicedNeedsFrames) or the first frames after the window showed
//    are still to come; otherwise as many as the handler's `quietFrames` (every one when nothing
//    receives ticks). The window's frame is then armed for the first tick that must come on
//    time, on the same grid of periods as ever. When it fires, the ticks held back are
//    delivered first, one by one through the same guarded path, then the due one; any other
//    event first gets the held ticks whose time has passed (never one ahead of its time). Every
//    tick still reaches the handler, in order; only ticks that just count arrive late;
//  - delivers posted notices (shell/Messenger.h) one per turn of the loop, in posting order:
//    they wait in our own FIFO, and one pump event is posted to the window per notice to be
//    delivered, so timers and input get their turn between two notices. While the window is
//    inactive the notices stay queued and flow again on reactivation;
//  - guards every entry: an ErrorDescriptor* thrown by a handler is parked in `gPendingError`
//    (a later one replaces and deletes an earlier one) and a quit is posted; any other exception
//    is remembered as unhandled and also posts a quit. Nothing escapes into the toolkit.
//
// Test-driving seam. Tests (and the scene tests above this layer) drive time and input without
// the toolkit's loop, through exactly the guarded paths the window uses:
//
//     dispatch::createStageForTesting();         // offscreen stage, active, no handler
//     gStage.setHandler(&recorder);
//     dispatch::deliverFrameTick();               // one 40 ms frame
//     dispatch::deliverKey('a');
//     gMessenger.postButtonClicked(&button);
//     dispatch::deliverNextNotice();              // exactly one notice
//     dispatch::deliverOneShot();                 // fires the armed one-shot now
//     dispatch::destroyStageForTesting();         // and forget pending notices, errors, quit
//
// Nothing sleeps: a test that wants 3 seconds to pass calls deliverFrameTick 75 times and
// deliverOneShot when the delay it armed would have run out. The test stage's frame clock stands
// still, so no tick is ever found overdue; a test of the sleeping stage installs a clock it
// steps (starting at 0) and fires the window's frame with deliverFrameTimer when the armed
// interval (StageWindow::armedFrameInterval) has passed.

#include "platform/window/StageWindow.h"
#include "shell/EventHandler.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class ErrorDescriptor;

// An error caught while an event was handled; non-null means the run ends because of it.
// Owned here; whoever takes it (the entry point) deletes it.
extern ErrorDescriptor* gPendingError;

namespace dispatch {

// ---- The window procedure (what the stage window calls)
platform::WindowSink& windowSink();

// ---- Deliveries, each guarded as above
void deliverActivate(bool active);
void deliverPaint();
void deliverClose(); // asks the quit question; quits on OK (nothing when already quitting)
// The modal hooks the stage installs: the first box or dialog opened, the last one closed.
void boxOpened();
void boxClosed();
// One frame tick now (the test seam): the handler's tick, then movies and the world.
void deliverFrameTick();
// The window's frame timer fired: the ticks whose time has come (see above), then a new plan.
void deliverFrameTimer();
// Fires the one-shot if one is armed (returns false when none is): stops it and delivers
// `timerFired` when active.
bool deliverOneShot();
void deliverKey(uint8_t c, bool shift = false, bool control = false, bool alt = false);
void deliverMouseMove(int32_t x, int32_t y); // left button up
void deliverMouseDrag(int32_t x, int32_t y); // left button held
void deliverMouseDown(int32_t x, int32_t y);
void deliverMouseUp(int32_t x, int32_t y);
void deliverDoubleClick(int32_t x, int32_t y);
void deliverMouseWheel(int32_t x, int32_t y, int32_t notches); // positive: towards the user

// Any other entry from the toolkit (a dialog's command, for one) runs its work through here,
// guarded as above.
void deliverGuarded(const std::function<void()>& work);

// ---- Notices
// Queues a notice (from gMessenger). Dropped when no stage window exists.
void postNotice(int32_t kind, const void* sender, int32_t value);
// Delivers the oldest notice if one can be delivered now; true when one was taken from the
// queue (a notice taken while no handler is set is dropped).
bool deliverNextNotice();
// Delivers notices until none is left (including ones posted while delivering, up to a bound
// that stops a pair of handlers posting to each other for ever); returns how many.
int drainNotices();
size_t pendingNotices();
// Forgets every queued notice and the pump (the stage window is going away).
void discardNotices();
constexpr int32_t kAnyNotice = 0;
// Takes back the queued notices of one sender (of one kind, or of any kind with kAnyNotice).
void withdrawNotices(Sender sender, int32_t kind);
// Takes back every queued notice; the loop goes on.
void withdrawAllNotices();

// ---- Errors
// True when something other than an ErrorDescriptor* was thrown by a handler.
bool unhandledExceptionCaught();
// Deletes the pending error and forgets an unhandled exception.
void clearErrors();

// ---- Frames
// The frame timer has just been started: the grid of periods begins now.
void beginFrames();
// When the armed frame is due on the frame clock (microseconds); -1 while the frames are held.
int64_t armedFrameDue();
// The clock the grid is kept by, in microseconds; null restores the media clock
// (platform/sound/MediaClock.h).
void setFrameClockForTesting(int64_t (*source)());

// ---- Offscreen stage for tests
// Starts the application (offscreen unless a platform was chosen), creates gStage at 800 x 600
// with a 40 ms frame and makes it active.
void createStageForTesting();
// Destroys gStage and forgets handler, notices, errors and the quit request.
void destroyStageForTesting();

} // namespace dispatch
