#include "shell/Dispatch.h"

#include "foundation/ErrorDescriptor.h"
#include "platform/Application.h"
#include "platform/MediaLayer.h"
#include "platform/MovieTask.h"
#include "platform/OwnerWindow.h"
#include "platform/SpriteWorld.h"
#include "shell/EventHandler.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"

#include <cstdlib>
#include <deque>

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
    void onFrameTimer() override { deliverFrameTick(); }
    void onOneShotTimer() override { deliverOneShot(); }
    void onPosted() override {
        gPumpPosted = false;
        deliverNextNotice();
        postPump();
    }
};

Sink gSink;

void deliverPoint(void (EventHandler::*op)(int32_t, int32_t), int32_t x, int32_t y) {
    guarded([=] {
        if (EventHandler* h = receiver())
            (h->*op)(x, y);
    });
}

} // namespace

platform::WindowSink& windowSink() {
    return gSink;
}

void deliverGuarded(const std::function<void()>& work) {
    guarded(work);
}

void deliverActivate(bool active) {
    // While a box or dialog is open the stage stays out of play whatever the window manager
    // says; the last one to close gives it back (boxClosed).
    if (platform::modalDepth() > 0)
        return;
    guarded([active] { gStage.setActive(active); });
    // Notices held while inactive flow again.
    postPump();
}

// Whether the open boxes took the stage out of play: only then do they give it back. A stage
// that was not in play (hidden while starting up or shutting down) waits for its own activation.
namespace {
bool gTakenByBox = false;
} // namespace

void boxOpened() {
    guarded([] {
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
    guarded([] { gStage.setActive(true); });
    // Without a window manager nobody else gives the activation back.
    if (platform::StageWindow* window = gStage.window(); window && window->isVisible())
        window->activate();
    postPump();
}

void deliverPaint() {
    // The composed pixels are kept between paints, so a paint only has to bring them up to
    // date; the window then copies the part it was asked to paint.
    guarded([] { gStage.render(); });
}

void deliverClose() {
    if (quitting())
        return; // already on the way out
    guarded([] {
        if (gStage.confirmQuit())
            gMessenger.quit();
    });
}

namespace {
// The audio device is opened on another thread, and the window's icon made, once the window is
// up and has had its first frame (the introduction draws its title there): out of the way of
// the start, and long before the first sound is asked for.
void warmUpAfterFirstFrame() {
    static int32_t frames = 0;
    if (frames < 2 && gStage.window() && gStage.window()->isVisible() && ++frames == 2) {
        platform::warmUpMediaLayer();
        platform::showDesktopIcon();
    }
}
} // namespace

void deliverFrameTick() {
    guarded([] {
        if (EventHandler* h = receiver()) {
            h->frameTick();
            warmUpAfterFirstFrame();
        }
        // Movies and sprite animation go on behind another window.
        gStage.render();
    });
}

bool deliverOneShot() {
    if (gStage.oneShotInterval() == -1)
        return false;
    guarded([] {
        gStage.stopOneShot();
        if (EventHandler* h = receiver())
            h->timerFired();
    });
    return true;
}

void deliverKey(uint8_t c, bool shift, bool control, bool alt) {
    guarded([=] {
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
    guarded([&n] { deliver(n); });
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

void createStageForTesting() {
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
}

} // namespace dispatch
