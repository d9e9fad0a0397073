/*
 * A top-level dialog frame that leaves its closing to the owner. The close button and Esc only
 * call the `closed` callback, and the owner detaches and disposes of the frame.
 */
#include "platform/teacher/TeacherFrame.h"

#include "platform/window/OwnerWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>

namespace platform {

// As a Dialog whose parent is the owner window, it stays a separate top-level window kept above
// its owner; turning off WA_QuitOnClose means closing it never ends the application.
TeacherFrame::TeacherFrame(QWidget* owner, std::function<void()> closed)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      closed_(std::move(closed)) {
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TeacherFrame::dispose() {
    detach();
    hide();
    deleteLater();
}

void TeacherFrame::bringToFront() {
    raise();
    activateWindow();
}

void TeacherFrame::placeOnScreen(QSize least) {
    QScreen* screen = nullptr;
    if (QWidget* owner = ownerWindow())
        screen = owner->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        resize(least);
        return;
    }
    const QRect area = screen->availableGeometry();
    // For example, a free area of 1920 by 1040 gives max(960, 1440) = 1440 by max(680, 832) = 832,
    // centred. An area of 800 by 600 caps 960 by 680 at 800 by 600, the size hint may widen it
    // further, and max(0, ...) puts it at the area's top left.
    const QSize size =
        QSize(std::min(area.width(), std::max(least.width(), area.width() * 3 / 4)),
              std::min(area.height(), std::max(least.height(), area.height() * 4 / 5)))
            .expandedTo(minimumSizeHint());
    setGeometry(QRect(QPoint(area.x() + std::max(0, (area.width() - size.width()) / 2),
                             area.y() + std::max(0, (area.height() - size.height()) / 2)),
                      size));
}

void TeacherFrame::closeEvent(QCloseEvent* event) {
    event->ignore(); // the owner decides, and destroys the window
    askToClose();
}

void TeacherFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        askToClose();
    else
        QWidget::keyPressEvent(event);
}

void TeacherFrame::askToClose() {
    // Runs a copy, because the callback may detach the frame, which would destroy closed_ while it
    // was still running.
    if (const std::function<void()> closed = closed_)
        closed();
}

} // namespace platform
