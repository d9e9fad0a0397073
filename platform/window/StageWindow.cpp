#include "platform/window/StageWindow.h"

#include "platform/window/OwnerWindow.h"
#include "platform/window/StageWindowScale.h"

#include <algorithm>
#include <cmath>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

namespace platform {
namespace {

const QEvent::Type kPumpEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kFrameEvent = QEvent::Type(QEvent::registerEventType());

bool& fullScreenAtStart() {
    static bool wanted = false;
    return wanted;
}

// The characters handlers expect for keys that carry no printable text (or whose text differs
// between platforms). 0 means: use the key's text.
uint8_t specialKeyCode(int key) {
    switch (key) {
    case Qt::Key_Left:
        return 0x1C;
    case Qt::Key_Right:
        return 0x1D;
    case Qt::Key_Up:
        return 0x1E;
    case Qt::Key_Down:
        return 0x1F;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Escape:
        return 0x1B;
    default:
        return 0;
    }
}

class StageWidget : public QWidget {
  public:
    StageWidget(int32_t width, int32_t height, const Pixmap* pixels, WindowSink* sink)
        // A title bar with minimise, maximise and close. The close button (and the window
        // manager's Close, Alt+F4, the task bar) asks the quit question.
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowCloseButtonHint),
          stageWidth_(width), stageHeight_(height), pixels_(pixels), sink_(sink) {
        fullScreen_ = fullScreenAtStart();
        // The stage's own size is the least and the first; larger windows show it scaled.
        setMinimumSize(width, height);
        resize(width, height);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_QuitOnClose, false);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        frameTimer_.setTimerType(Qt::PreciseTimer);
        frameTimer_.setSingleShot(true);
        oneShot_.setTimerType(Qt::PreciseTimer);
        oneShot_.setSingleShot(true);
        // The timeout only posts the frame (see the header).
        QObject::connect(&frameTimer_, &QTimer::timeout, [this] { postFrame(); });
        QObject::connect(&oneShot_, &QTimer::timeout, [this] { sink_->onOneShotTimer(); });
    }

    void postFrame() {
        if (!framePosted_) {
            framePosted_ = true;
            QCoreApplication::postEvent(this, new QEvent(kFrameEvent));
        }
    }

    QTimer frameTimer_;
    bool framesRunning_ = false; // between start and stop of the frame timer
    int32_t framePeriod_ = 0;
    bool framePosted_ = false;
    QTimer oneShot_;
    Cursor cursor_ = Cursor::Arrow;

    // The stage's place in the window as it is now.
    const StageLayout& layout() {
        const double dpr = devicePixelRatioF();
        if (layoutWidth_ != width() || layoutHeight_ != height() || layout_.dpr() != dpr) {
            layout_ = StageLayout(stageWidth_, stageHeight_, width(), height(), dpr);
            layoutWidth_ = width();
            layoutHeight_ = height();
        }
        return layout_;
    }

    // Asks for the window pixels that show stage `area` to be painted again.
    void updateStage(const Rect& area) {
        const StageLayout& l = layout();
        const Rect device = l.touchedBy(area);
        if (device.empty())
            return;
        const double dpr = l.dpr();
        const int x = int(std::floor(device.left / dpr));
        const int y = int(std::floor(device.top / dpr));
        update(x, y, int(std::ceil(device.right / dpr)) - x,
               int(std::ceil(device.bottom / dpr)) - y);
    }

    // ---- Full screen: wanted by the settings or the command line, toggled by F11.
    bool fullScreen_ = false;
    bool placedNormal_ = false; // shown once as a normal window, so it has a place of its own

    void showAsWanted() {
        if (fullScreen_) {
            showFullScreen();
        } else {
            showNormal();
            placedNormal_ = true;
        }
    }

    void setFullScreen(bool on) {
        fullScreen_ = on;
        if (!isVisible())
            return;
        if (on) {
            showFullScreen();
        } else {
            showNormal();
            // A window that started full screen gets the stage's size, centred, the first time
            // it leaves.
            if (!placedNormal_) {
                placedNormal_ = true;
                resize(stageWidth_, stageHeight_);
                if (QScreen* s = screen()) {
                    const QRect area = s->geometry();
                    move(area.x() + (area.width() - stageWidth_) / 2,
                         area.y() + (area.height() - stageHeight_) / 2);
                }
            }
        }
        raise();
        activateWindow();
    }

  protected:
    bool event(QEvent* e) override {
        if (e->type() == kFrameEvent) {
            framePosted_ = false;
            if (framesRunning_)
                sink_->onFrameTimer();
            return true;
        }
        if (e->type() == kPumpEvent) {
            sink_->onPosted();
            return true;
        }
        if (e->type() == QEvent::WindowActivate) {
            sink_->onActivate(true);
            return true;
        }
        if (e->type() == QEvent::WindowDeactivate) {
            sink_->onActivate(false);
            return true;
        }
        return QWidget::event(e);
    }

    // Tab is a character for the handlers, not a focus move.
    bool focusNextPrevChild(bool) override { return false; }

    // Each part asked for is scaled from the composed stage as it is now: the stage where it
    // shows, black around it.
    void paintEvent(QPaintEvent* e) override {
        sink_->onPaint();
        const StageLayout& l = layout();
        const double dpr = l.dpr();
        const Rect device{0, 0, l.deviceWidth(), l.deviceHeight()};
        QPainter painter(this);
        for (const QRect& r : e->region()) {
            const Rect part =
                Rect{int32_t(std::floor(r.left() * dpr)), int32_t(std::floor(r.top() * dpr)),
                     int32_t(std::ceil((r.right() + 1) * dpr)),
                     int32_t(std::ceil((r.bottom() + 1) * dpr))}
                    .intersected(device);
            const Rect stage = part.intersected(l.shown());
            if (stage != part)
                painter.fillRect(r, Qt::black);
            if (stage.empty())
                continue;
            if (l.wholeScale() == 1 && dpr == 1.0) {
                // The stage as it is: its own pixels, no copy.
                const QImage image(reinterpret_cast<const uchar*>(pixels_->data()),
                                   pixels_->width(), pixels_->height(), pixels_->width() * 4,
                                   QImage::Format_RGB32);
                painter.drawImage(QPoint(stage.left, stage.top), image,
                                  QRect(stage.left - l.shown().left, stage.top - l.shown().top,
                                        stage.width(), stage.height()));
                continue;
            }
            QImage image(stage.width(), stage.height(), QImage::Format_RGB32);
            scaleStage(*pixels_, l, stage, reinterpret_cast<uint32_t*>(image.bits()),
                       int32_t(image.bytesPerLine() / 4));
            image.setDevicePixelRatio(dpr);
            painter.drawImage(QPointF(stage.left / dpr, stage.top / dpr), image);
        }
    }

    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        update();
    }

    void closeEvent(QCloseEvent* e) override {
        // The window itself stays until shutdown destroys it; the quit question decides.
        e->ignore();
        sink_->onClose();
    }

    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_F11) {
            if (!e->isAutoRepeat())
                setFullScreen(!fullScreen_);
            return;
        }
        const Qt::KeyboardModifiers m = e->modifiers();
        const bool shift = m & Qt::ShiftModifier;
        const bool control = m & Qt::ControlModifier;
        const bool alt = m & Qt::AltModifier;
        // Alt with a key is a command for the window manager, not typing; with Control as well
        // it is how some keyboards reach their third characters, which are typed.
        if (alt && !control)
            return;
        // Delete has a character code (0x7F) but deletes rather than types; no handler edits
        // text with it.
        if (e->key() == Qt::Key_Delete)
            return;
        if (uint8_t c = specialKeyCode(e->key())) {
            sink_->onChar(c, shift, control, alt);
            return;
        }
        // Control with a letter types the control character, whatever text the platform gives.
        if (control && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
            sink_->onChar(uint8_t(e->key() - Qt::Key_A + 1), shift, control, alt);
            return;
        }
        // Characters outside Latin-1 have no 8-bit code and are not typed.
        for (QChar ch : e->text()) {
            if (ch.unicode() > 0 && ch.unicode() <= 0xFF)
                sink_->onChar(uint8_t(ch.unicode()), shift, control, alt);
        }
    }

    // Pointer positions reach the handlers as stage pixels; the black border around a scaled
    // stage is no part of it and delivers nothing. The toolkit keeps sending a dragging mouse
    // to the window it was pressed in, even far outside it; the stage takes moves and the
    // release only over its own pixels, as an uncaptured mouse would give them.
    bool onStage(QMouseEvent* e, int32_t& x, int32_t& y) {
        return layout().toStage(e->position().x(), e->position().y(), x, y);
    }
    void mousePressEvent(QMouseEvent* e) override {
        int32_t x, y;
        if (e->button() == Qt::LeftButton && onStage(e, x, y))
            sink_->onMouseDown(x, y);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        int32_t x, y;
        if (e->button() == Qt::LeftButton && onStage(e, x, y))
            sink_->onMouseUp(x, y);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        int32_t x, y;
        if (e->button() == Qt::LeftButton && onStage(e, x, y))
            sink_->onDoubleClick(x, y);
    }
    // A notch is 120 eighths of a degree; a fine-grained wheel or touchpad sends parts of one,
    // which are summed until they make a whole notch.
    void wheelEvent(QWheelEvent* e) override {
        wheelEighths_ += e->angleDelta().y();
        const int32_t notches = wheelEighths_ / 120;
        wheelEighths_ -= notches * 120;
        int32_t x, y;
        if (notches != 0 && layout().toStage(e->position().x(), e->position().y(), x, y))
            sink_->onWheel(x, y, -notches);
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        int32_t x, y;
        if (onStage(e, x, y))
            sink_->onMouseMove(x, y, e->buttons() & Qt::LeftButton);
    }

  private:
    int32_t stageWidth_;
    int32_t stageHeight_;
    const Pixmap* pixels_;
    WindowSink* sink_;
    StageLayout layout_;
    int layoutWidth_ = -1;
    int layoutHeight_ = -1;
    int32_t wheelEighths_ = 0; // of a notch not yet delivered
};

} // namespace

struct StageWindow::Impl {
    StageWidget widget;
    Impl(int32_t w, int32_t h, const Pixmap* pixels, WindowSink* sink)
        : widget(w, h, pixels, sink) {}
};

StageWindow::StageWindow(const char* title, int32_t width, int32_t height, const Pixmap* pixels,
                         WindowSink* sink)
    : impl_(std::make_unique<Impl>(width, height, pixels, sink)) {
    impl_->widget.setWindowTitle(QString::fromUtf8(title));
    impl_->widget.setObjectName(QString::fromUtf8(title));
    QPalette palette = impl_->widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    impl_->widget.setPalette(palette);
    setOwnerWindow(&impl_->widget);
}

StageWindow::~StageWindow() {
    if (ownerWindow() == &impl_->widget)
        setOwnerWindow(nullptr);
    impl_->widget.frameTimer_.stop();
    impl_->widget.oneShot_.stop();
    // Pump events still queued for the widget die with it.
    QCoreApplication::removePostedEvents(&impl_->widget, kPumpEvent);
}

void setFullScreenAtStart(bool fullScreen) {
    fullScreenAtStart() = fullScreen;
}

void StageWindow::show(bool visible) {
    if (visible) {
        impl_->widget.showAsWanted();
        impl_->widget.raise();
        impl_->widget.activateWindow();
    } else {
        impl_->widget.hide();
    }
}

bool StageWindow::isVisible() const {
    return impl_->widget.isVisible();
}

void StageWindow::centerOnScreen() {
    StageWidget& w = impl_->widget;
    // A full screen or maximised window has the place the window manager gave it.
    if (w.isFullScreen() || w.isMaximized() || (w.fullScreen_ && !w.isVisible()))
        return;
    QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The frame is only known once the window manager decorated the window; before that it
    // equals the client area.
    const QSize outer = w.frameGeometry().size();
    const int x = area.x() + (area.width() - outer.width()) / 2;
    const int y = area.y() + (area.height() - outer.height()) / 2;
    w.move(x, y);
    w.update();
}

void StageWindow::bringToFront() {
    StageWidget& w = impl_->widget;
    if (w.isMinimized())
        w.showAsWanted();
    else if (!w.isVisible())
        return; // hidden on purpose (starting up or shutting down)
    w.raise();
    w.activateWindow();
}

void StageWindow::setCursor(Cursor cursor) {
    impl_->widget.cursor_ = cursor;
    switch (cursor) {
    case Cursor::Hidden:
        impl_->widget.setCursor(Qt::BlankCursor);
        break;
    case Cursor::Arrow:
        impl_->widget.setCursor(Qt::ArrowCursor);
        break;
    case Cursor::Wait:
        impl_->widget.setCursor(Qt::WaitCursor);
        break;
    }
}

Cursor StageWindow::cursor() const {
    return impl_->widget.cursor_;
}

void StageWindow::repaint(const Rect& area) {
    if (!area.empty())
        impl_->widget.updateStage(area);
}

void StageWindow::setFullScreen(bool fullScreen) {
    impl_->widget.setFullScreen(fullScreen);
}

bool StageWindow::isFullScreen() const {
    return impl_->widget.fullScreen_;
}

void StageWindow::activate() {
    QWidget& w = impl_->widget;
    if (!w.isVisible())
        return;
    w.raise();
    w.activateWindow();
}

bool StageWindow::isActive() const {
    return impl_->widget.isActiveWindow();
}

Rect StageWindow::clientRect() const {
    const QRect g = impl_->widget.geometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

Rect StageWindow::frameRect() const {
    const QRect g = impl_->widget.frameGeometry();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void StageWindow::startFrameTimer(int32_t ms) {
    StageWidget& w = impl_->widget;
    w.framesRunning_ = true;
    w.framePeriod_ = ms;
    w.frameTimer_.start(std::max(ms, 0));
}
void StageWindow::frameNow() {
    StageWidget& w = impl_->widget;
    if (!w.framesRunning_)
        return;
    w.frameTimer_.start(w.framePeriod_);
    w.postFrame();
}
void StageWindow::stopFrameTimer() {
    impl_->widget.framesRunning_ = false;
    impl_->widget.frameTimer_.stop();
}
void StageWindow::armFrame(int32_t ms) {
    StageWidget& w = impl_->widget;
    if (!w.framesRunning_)
        return;
    if (ms < 0)
        w.frameTimer_.stop();
    else
        w.frameTimer_.start(ms);
}
void StageWindow::dropPostedFrame() {
    StageWidget& w = impl_->widget;
    if (!w.framePosted_)
        return;
    QCoreApplication::removePostedEvents(&w, kFrameEvent);
    w.framePosted_ = false;
}
int32_t StageWindow::armedFrameInterval() const {
    const StageWidget& w = impl_->widget;
    return w.framesRunning_ && w.frameTimer_.isActive() ? w.frameTimer_.interval() : -1;
}
void StageWindow::startOneShot(int32_t ms) {
    impl_->widget.oneShot_.start(std::max(ms, 0));
}
void StageWindow::stopOneShot() {
    impl_->widget.oneShot_.stop();
}
bool StageWindow::oneShotRunning() const {
    return impl_->widget.oneShot_.isActive();
}

int32_t StageWindow::oneShotRemaining() const {
    return impl_->widget.oneShot_.isActive() ? impl_->widget.oneShot_.remainingTime() : -1;
}

void StageWindow::postPump() {
    QCoreApplication::postEvent(&impl_->widget, new QEvent(kPumpEvent));
}

void* StageWindow::nativeWidget() const {
    return &impl_->widget;
}

} // namespace platform
