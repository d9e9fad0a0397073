#include "platform/teacher/TeacherFrame.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace platform {

TeacherFrame::TeacherFrame(QWidget* owner, std::function<void()> closed)
    : QWidget(owner, Qt::Window), closed_(std::move(closed)) {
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
    if (const std::function<void()> closed = closed_)
        closed();
}

} // namespace platform
