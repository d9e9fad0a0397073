#include "shell/Stage.h"

#include "foundation/Alerts.h"
#include "foundation/ErrorDescriptor.h"
#include "platform/movie/MovieTask.h"
#include "platform/window/Application.h"
#include "platform/window/OwnerWindow.h"
#include "platform/window/SpriteWorld.h"
#include "platform/window/StageWindow.h"
#include "shell/Dispatch.h"
#include "shell/EventHandler.h"

#include <algorithm>

Stage gStage;

namespace {

constexpr int32_t kDefaultFramePeriod = 40;

platform::Cursor cursorFor(int32_t mode) {
    return mode == CursorWait ? platform::Cursor::Wait : platform::Cursor::Arrow;
}

} // namespace

Stage::Stage() = default;
Stage::~Stage() = default;

void Stage::create(const char* title, int32_t width, int32_t height, int32_t framePeriod) {
    const platform::ScreenSize screen = platform::screenSize();
    if (screen.width < width || screen.height < height)
        throw new ErrorDescriptor(0, "The screen must be set to at least %d x %d.", width, height);
    if (!platform::applicationRunning())
        throw new ErrorDescriptor(0, "Failed to create stage window.");

    width_ = width;
    height_ = height;
    world_ = std::make_unique<platform::SpriteWorld>(width, height);
    window_ = std::make_unique<platform::StageWindow>(title, width, height, &world_->composed(),
                                                      &dispatch::windowSink());
    // A box or dialog takes the stage out of play at once and gives it back when the last one
    // closes (also where no window manager would give the activation back).
    platform::setModalHooks(dispatch::boxOpened, dispatch::boxClosed);
    clearBackground(0);
    framePeriod_ = framePeriod;
    window_->startFrameTimer(framePeriod);
    dispatch::beginFrames();
}

void Stage::destroy() {
    stopOneShot();
    if (window_)
        window_->stopFrameTimer();
    platform::setModalHooks(nullptr, nullptr);
    // The window shows the world's pixels, so it goes first.
    window_.reset();
    world_.reset();
    dispatch::discardNotices();
    active_ = false;
    placed_ = false;
    framedOnce_ = false;
    cursorHidden_ = false;
}

void Stage::clearBackground(uint32_t colour) {
    if (!world_)
        return;
    world_->background().fill(platform::kOpaque | platform::rgbOf(colour));
    world_->invalidate();
}

void Stage::drawIntoBackground(const platform::Pixmap& image, int32_t width, int32_t height) {
    if (!world_)
        return;
    platform::Pixmap& bg = world_->background();
    const int32_t w = std::min({width, image.width(), bg.width()});
    const int32_t h = std::min({height, image.height(), bg.height()});
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* src = image.row(y);
        uint32_t* dst = bg.row(y);
        for (int32_t x = 0; x < w; ++x) {
            if (!platform::isTransparent(src[x]))
                dst[x] = src[x] | platform::kOpaque;
        }
    }
    world_->invalidate();
}

void Stage::render() {
    platform::serviceAllMovies();
    if (!world_)
        return;
    const platform::Rect changed = world_->idle();
    if (window_)
        window_->repaint(changed);
}

bool Stage::needsFrames() const {
    return (world_ && world_->isDirty()) || platform::anyServicedNeedsFrames();
}

void Stage::show(bool visible) {
    if (!window_)
        return;
    window_->show(visible);
    // Showing activates the window. This window system says so only once the window manager
    // has taken the window on, after its first paint; the stage is active at once instead, so
    // its first frame (the introduction's title) is drawn before that paint rather than after a
    // black one. The window system's own report then changes nothing.
    // It is centred now, and once more at the window system's first report, when the window
    // manager's frame is known and counts in the centring.
    if (visible && window_->isVisible() && platform::modalDepth() == 0) {
        const bool placed = placed_;
        setActive(true);
        placed_ = placed;
    }
}

void Stage::setCursorMode(int32_t mode) {
    if (mode == CursorHidden) {
        if (!cursorHidden_) {
            if (window_)
                window_->setCursor(platform::Cursor::Hidden);
            cursorHidden_ = true;
        }
        return;
    }
    if (mode == CursorArrow || mode == CursorWait)
        shape_ = cursorFor(mode);
    // The shape shows at once unless hidden; any mode brings a hidden cursor back.
    if (window_ && (mode == CursorArrow || mode == CursorWait || cursorHidden_))
        window_->setCursor(shape_);
    cursorHidden_ = false;
}

void Stage::centerOnScreen() {
    if (window_)
        window_->centerOnScreen();
}

bool Stage::confirmQuit() {
    return gAlerts.question("Are you sure you want to quit?");
}

int32_t Stage::msToFrames(int32_t ms) const {
    const int32_t period = framePeriod_ > 0 ? framePeriod_ : kDefaultFramePeriod;
    return (ms - 1) / period + 1;
}

void Stage::startOneShot(int32_t ms) {
    oneShotInterval_ = ms;
    // Only an active window runs the timer; an inactive one keeps the interval and starts it
    // in full on activation, so the delay is never spent (and its event lost) while nobody
    // can receive it.
    if (window_ && active_)
        window_->startOneShot(ms);
}

void Stage::stopOneShot() {
    if (window_)
        window_->stopOneShot();
    oneShotInterval_ = -1;
}

bool Stage::oneShotRunning() const {
    return window_ && window_->oneShotRunning();
}

void Stage::setActive(bool active) {
    if (!placed_) {
        centerOnScreen();
        placed_ = true;
    }
    // The window system may report a state twice (a box gave it back before the window manager
    // did); the handler hears of each change once.
    if (active == active_)
        return;
    if (active && world_)
        world_->invalidate();
    if (oneShotInterval_ != -1 && window_) {
        if (active)
            window_->startOneShot(oneShotInterval_);
        else
            window_->stopOneShot();
    }
    active_ = active;
    // The window has just come up (the window system made it active once it was on the screen):
    // its first frame comes now rather than up to a period later, so the first scene shows
    // what it draws in its first frame at once.
    if (active && !framedOnce_ && window_ && window_->isVisible()) {
        framedOnce_ = true;
        window_->frameNow();
    }
    if (handler_ && !platform::quitRequested())
        handler_->activate(active);
}
