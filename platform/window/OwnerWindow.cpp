#include "platform/window/OwnerWindow.h"

#include "platform/window/Application.h"

#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

// A guarded pointer: a box shown after the stage window is gone gets no parent rather than a
// dangling one.
QPointer<QWidget>& owner() {
    static QPointer<QWidget> window;
    return window;
}

struct ModalState {
    std::function<void()> opened;
    std::function<void()> closed;
    int depth = 0;
};

ModalState& modal() {
    static ModalState state;
    return state;
}

} // namespace

void setOwnerWindow(QWidget* window) {
    owner() = window;
}

QWidget* ownerWindow() {
    return owner().data();
}

void setModalHooks(std::function<void()> opened, std::function<void()> closed) {
    modal().opened = std::move(opened);
    modal().closed = std::move(closed);
}

int modalDepth() {
    return modal().depth;
}

ModalScope::ModalScope() {
    showDesktopIcon();
    if (modal().depth++ == 0 && modal().opened)
        modal().opened();
}

ModalScope::~ModalScope() {
    if (--modal().depth == 0 && modal().closed)
        modal().closed();
}

} // namespace platform
