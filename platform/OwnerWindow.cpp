#include "platform/OwnerWindow.h"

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

std::function<void()>& afterModal() {
    static std::function<void()> hook;
    return hook;
}

} // namespace

void setOwnerWindow(QWidget* window) {
    owner() = window;
}

QWidget* ownerWindow() {
    return owner().data();
}

void setAfterModalHook(std::function<void()> hook) {
    afterModal() = std::move(hook);
}

void runAfterModalHook() {
    if (afterModal()) {
        afterModal()();
    }
}

} // namespace platform
