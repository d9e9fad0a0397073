#include "shell/Dispatch.h"

#include "foundation/ErrorDescriptor.h"
#include "platform/movie/MovieTask.h"
#include "platform/sound/MediaClock.h"
#include "platform/sound/MediaLayer.h"
#include "platform/window/Application.h"
#include "platform/window/OwnerWindow.h"
#include "platform/window/SpriteWorld.h"
#include "shell/EventHandler.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>

ErrorDescriptor* gPendingError = nullptr;

namespace dispatch {
namespace {

struct Notice {
    int32_t kind;
    Sender sender;
    int32_t value;
};

std::deque<Notice> gNotices;
bool gPumpPosted = false;
bool gUnhandled = false;

// Enough for any real chain of notices; only handlers that post to each other for ever hit it.
constexpr int kDrainBound = 100000;

void park(ErrorDescriptor* error) {
    if (gPendingError != error)
        delete gPendingError;
    gPendingError = error;
    gMessenger.quit();
}

// Every entry from the window runs its work through here: nothing is thrown past it.
template <typename Work> void guarded(Work&& work) noexcept {
    try {
        work();
    } catch (ErrorDescriptor* error) {
        park(error);
    } catch (...) {
        gUnhandled = true;
        gMessenger.quit();
    }
}

// Once a quit is pending the run is over for the handler: whatever it would be given now
// (a tick that throws again, a notice that opens another box) could only get in the way of the
// one error box and the shutdown that follow.
bool quitting() {
    return platform::quitRequested();
}

// The handler, when events may reach it now.
EventHandler* receiver() {
    return gStage.active() && !quitting() ? gStage.handler() : nullptr;
}

void postPump() {
    if (gPumpPosted || gNotices.empty() || !gStage.window() || !gStage.active() || quitting())
        return;
    gPumpPosted = true;
    gStage.window()->postPump();
}

void deliver(const Notice& n) {
    EventHandler* h = receiver();
    if (!h)
        return;
    switch (n.kind) {
    case ButtonDownMessage:
        h->buttonDown(n.sender);
        break;
    case ButtonClickedMessage:
        h->buttonClicked(n.sender);
        break;
    case FinishedMessage:
        h->finished(n.sender);
        break;
    case CommandMessage:
        h->command(n.sender, n.value);
        break;
    case SceneRequestMessage:
        h->sceneRequest(n.sender, n.value);
        break;
    default:
        break;
    }
}

// ---- The frame grid
//
// Frames are due every period on a fixed grid. While the handler says the coming ticks only
// count, the window's timer is armed for the first tick that acts (or held, when none will),
// and the ticks in between are delivered late: all of them, in order, when that timer fires,
// or as far as their time has come when any other event arrives first. Nothing is ever
// delivered ahead of its time, and a tick that acts is never late.

int64_t (*gFrameClock)() = nullptr;
int64_t gLastDue = 0;       // when the last tick accounted for was due (microseconds)
int32_t gQuiet = 0;         // how many ticks after it may come late, as last planned
bool gQuietReaches = false; // whether those ticks were to reach a handler
int64_t gArmedDue = -1;     // when the armed frame is due; -1 when held
int32_t gWarmUpFrames = 0;  // frames seen by a handler since the window first showed

int64_t frameClock() {
    return gFrameClock ? gFrameClock() : platform::mediaClockMicros();
}

int64_t periodMicros() {
    return int64_t(gStage.framePeriod() > 0 ? gStage.framePeriod() : 40) * 1000;
}

int64_t periodsSinceLastDue(int64_t now) {
    return now > gLastDue ? (now - gLastDue) / periodMicros() : 0;
}

// The audio device is opened on another thread, and the window's icon made, once the window is
// up and has had its first frames (the introduction draws its title there): out of the way of
// the start, and long before the first sound is asked for.
bool warmingUp() {
    return gWarmUpFrames < 2 && gStage.window() && gStage.window()->isVisible();
}

void warmUpAfterFirstFrame() {
    if (warmingUp() && ++gWarmUpFrames == 2) {
        platform::warmUpMediaLayer();
        platform::showDesktopIcon();
    }
}

// One tick through the guarded path: the handler, then movies and the sprite world, which go
// on behind another window.
void tickOnce() {
    guarded([] {
        if (EventHandler* h = receiver()) {
            h->frameTick();
            warmUpAfterFirstFrame();
        }
        gStage.render();
    });
}

// How many of the coming ticks may come late, as things stand now.
int32_t quietFramesNow() {
    if (gStage.needsFrames() || warmingUp())
        return 0;
    const EventHandler* h = receiver();
    return h ? std::max(h->quietFrames(), 0) : EventHandler::kQuietForever;
}

// Delivers up to `due` ticks whose time has come: the first in any case, each later one only
// while the handler still counts all that remain but the last as quiet. A tick that changed
// that (a quit, a box, a scene on its way) ends the run; the rest of the overdue ticks are
// dropped, as a busy loop drops them.
void deliverTicks(int64_t due) {
    for (int64_t i = 0; i < due; ++i) {
        if (i > 0) {
            const EventHandler* h = receiver();
            if (!h || gStage.needsFrames() || int64_t(h->quietFrames()) < due - i - 1)
                return;
        }
        tickOnce();
    }
}

// Before any other event: the ticks held back whose time has passed come first.
void catchUp() {
    if (gQuiet == 0 || !gStage.window())
        return;
    const int64_t due = periodsSinceLastDue(frameClock());
    if (due == 0)
        return;
    gLastDue += due * periodMicros();
    // A frame the timer posted for one of these ticks has been accounted for here.
    gStage.window()->dropPostedFrame();
    const int64_t planned = gQuiet;
    gQuiet = planned == EventHandler::kQuietForever ? planned
                                                    : int32_t(std::max<int64_t>(planned - due, 0));
    // Ticks held while nobody received them reach nobody now either.
    if (gQuietReaches)
        deliverTicks(std::min(due, planned + 1));
}

// After every tick and event: arms the window's frame for the first tick that must come on time.
void plan() {
    platform::StageWindow* window = gStage.window();
    if (!window)
        return;
    gQuiet = quietFramesNow();
    gQuietReaches = receiver() != nullptr;
    if (gQuiet == EventHandler::kQuietForever) {
        gArmedDue = -1;
        window->armFrame(-1);
        return;
    }
    const int64_t due = gLastDue + (int64_t(gQuiet) + 1) * periodMicros();
    if (due == gArmedDue && window->armedFrameInterval() >= 0)
        return; // already armed for it
    gArmedDue = due;
    const int64_t waitMs = (std::max<int64_t>(due - frameClock(), 0) + 999) / 1000;
    window->armFrame(int32_t(std::min<int64_t>(waitMs, std::numeric_limits<int32_t>::max())));
}

// Every event but a frame: overdue ticks first, then the event, then a new plan.
template <typename Work> void deliverEvent(Work&& work) {
    catchUp();
    guarded(std::forward<Work>(work));
    plan();
}

class Sink final : public platform::WindowSink {
  public:
    void onActivate(bool active) override { deliverActivate(active); }
    void onPaint() override { deliverPaint(); }
    void onClose() override { deliverClose(); }
    void onChar(uint8_t c, bool shift, bool control, bool alt) override {
        deliverKey(c, shift, control, alt);
    }
    void onMouseMove(int32_t x, int32_t y, bool leftDown) override {
        if (leftDown)
            deliverMouseDrag(x, y);
        else
            deliverMouseMove(x, y);
    }
    void onMouseDown(int32_t x, int32_t y) override { deliverMouseDown(x, y); }
    void onMouseUp(int32_t x, int32_t y) override { deliverMouseUp(x, y); }
    void onDoubleClick(int32_t x, int32_t y) override { deliverDoubleClick(x, y); }
    void onWheel(int32_t x, int32_t y, int32_t notches) override {
        deliverMouseWheel(x, y, notches);
    }
    void onFrameTimer() override { deliverFrameTimer(); }
    void onOneShotTimer() override { deliverOneShot(); }
    void onPosted() override {
        gPumpPosted = false;
        deliverNextNotice();
        postPump();
    }
};

Sink gSink;

void deliverPoint(void (EventHandler::*op)(int32_t, int32_t), int32_t x, int32_t y) {
    deliverEvent([=] {
        if (EventHandler* h = receiver())
            (h->*op)(x, y);
    });
}

} // namespace

platform::WindowSink& windowSink() {
    return gSink;
}

void deliverGuarded(const std::function<void()>& work) {
    deliverEvent(work);
}

void deliverActivate(bool active) {
    // While a box or dialog is open the stage stays out of play whatever the window manager
    // says; the last one to close gives it back (boxClosed).
    if (platform::modalDepth() > 0)
        return;
    deliverEvent([active] { gStage.setActive(active); });
    // Notices held while inactive flow again.
    postPump();
}

// Whether the open boxes took the stage out of play: only then do they give it back. A stage
// that was not in play (hidden while starting up or shutting down) waits for its own activation.
namespace {
bool gTakenByBox = false;
} // namespace

void boxOpened() {
    deliverEvent([] {
        if (!gStage.active())
            return;
        gTakenByBox = true;
        gStage.setActive(false);
    });
}

void boxClosed() {
    if (!gTakenByBox)
        return;
    gTakenByBox = false;
    deliverEvent([] { gStage.setActive(true); });
    // Without a window manager nobody else gives the activation back.
    if (platform::StageWindow* window = gStage.window(); window && window->isVisible())
        window->activate();
    postPump();
}

void deliverPaint() {
    // The composed pixels are kept between paints, so a paint only has to bring them up to
    // date; the window then copies the part it was asked to paint.
    deliverEvent([] { gStage.render(); });
}

void deliverClose() {
    if (quitting())
        return; // already on the way out
    deliverEvent([] {
        if (gStage.confirmQuit())
            gMessenger.quit();
    });
}

void deliverFrameTick() {
    tickOnce();
    plan();
}

namespace {

// For measuring frame pace from outside: with VT_FRAME_LOG naming a file, each frame the
// window's timer delivers adds a line there, the monotonic clock in microseconds once the frame
// is rendered.
void logFrame() {
    static std::FILE* log = [] {
        const char* path = std::getenv("VT_FRAME_LOG");
        return path && *path ? std::fopen(path, "we") : nullptr;
    }();
    if (!log)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(log, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
    std::fflush(log);
}

} // namespace

void deliverFrameTimer() {
    if (!gStage.window())
        return;
    const int64_t now = frameClock();
    int64_t due = periodsSinceLastDue(now);
    if (due == 0) {
        // A frame asked for now (the window has just come up), or a clock standing still: one
        // tick, and the grid starts again from here.
        gLastDue = now;
        due = 1;
    } else {
        gLastDue += due * periodMicros();
    }
    // On the normal beat one tick per frame, as ever; ticks held back all come now.
    if (gQuiet > 0 && gQuietReaches)
        deliverTicks(std::min(due, int64_t(gQuiet) + 1));
    else
        tickOnce();
    plan();
    logFrame();
}

bool deliverOneShot() {
    if (gStage.oneShotInterval() == -1)
        return false;
    deliverEvent([] {
        gStage.stopOneShot();
        if (EventHandler* h = receiver())
            h->timerFired();
    });
    return true;
}

void deliverKey(uint8_t c, bool shift, bool control, bool alt) {
    deliverEvent([=] {
        if (EventHandler* h = receiver())
            h->keyTyped(c, shift, control, alt);
    });
}

void deliverMouseMove(int32_t x, int32_t y) {
    deliverPoint(&EventHandler::mouseMove, x, y);
}

void deliverMouseDrag(int32_t x, int32_t y) {
    deliverPoint(&EventHandler::mouseDrag, x, y);
}

void deliverMouseDown(int32_t x, int32_t y) {
    deliverPoint(&EventHandler::mouseDown, x, y);
}

void deliverMouseUp(int32_t x, int32_t y) {
    deliverPoint(&EventHandler::mouseUp, x, y);
}

void deliverDoubleClick(int32_t x, int32_t y) {
    deliverPoint(&EventHandler::doubleClick, x, y);
}

void deliverMouseWheel(int32_t x, int32_t y, int32_t notches) {
    deliverEvent([=] {
        if (EventHandler* h = receiver())
            h->mouseWheel(x, y, notches);
    });
}

void postNotice(int32_t kind, const void* sender, int32_t value) {
    if (!gStage.window())
        return;
    gNotices.push_back({kind, sender, value});
    postPump();
}

bool deliverNextNotice() {
    if (gNotices.empty())
        return false;
    // Held, not lost, while the window is inactive; nothing more is delivered once quitting.
    if ((gStage.handler() && !gStage.active()) || quitting())
        return false;
    const Notice n = gNotices.front();
    gNotices.pop_front();
    deliverEvent([&n] { deliver(n); });
    return true;
}

int drainNotices() {
    int count = 0;
    while (count < kDrainBound && deliverNextNotice())
        ++count;
    return count;
}

size_t pendingNotices() {
    return gNotices.size();
}

void discardNotices() {
    gNotices.clear();
    gPumpPosted = false;
}

void withdrawNotices(Sender sender, int32_t kind) {
    std::erase_if(gNotices, [=](const Notice& n) {
        return n.sender == sender && (kind == kAnyNotice || n.kind == kind);
    });
}

void withdrawAllNotices() {
    // A pump already on its way finds the queue empty and stops; posting none here keeps one
    // pump per notice.
    gNotices.clear();
}

bool unhandledExceptionCaught() {
    return gUnhandled;
}

void clearErrors() {
    delete gPendingError;
    gPendingError = nullptr;
    gUnhandled = false;
}

void beginFrames() {
    gLastDue = frameClock();
    gQuiet = 0;
    // The window arms the first frame a period on.
    gArmedDue = gLastDue + periodMicros();
}

int64_t armedFrameDue() {
    return gArmedDue;
}

void setFrameClockForTesting(int64_t (*source)()) {
    gFrameClock = source;
}

void createStageForTesting() {
    // Time stands still for the test stage: ticks come when a test delivers them, and no tick
    // is ever found overdue behind an event. Tests that step time install a clock of their own.
    setFrameClockForTesting([] { return int64_t(0); });
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::startApplication(0, nullptr);
    // A whole run before this one (runApplication) ends with its quit request still standing.
    platform::clearQuitRequest();
    gStage.create("Vocky Tappit Assessment", 800, 600, 40);
    gStage.setActive(true);
}

void destroyStageForTesting() {
    gStage.setHandler(nullptr);
    gStage.destroy();
    discardNotices();
    clearErrors();
    platform::clearQuitRequest();
    setFrameClockForTesting(nullptr);
}

} // namespace dispatch
