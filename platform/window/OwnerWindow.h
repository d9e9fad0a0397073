#pragma once
// The window that owns every message box and dialog: the stage window once it exists, none
// before.
//
// Modal work: every box and dialog (modal or modeless) holds a ModalScope while it is open. The
// first scope to open runs the "opened" hook at once, before the box's own loop runs, so the
// stage is out of play before anything can reach a handler from inside that loop; the last to
// close runs the "closed" hook, which gives the stage back (window-manager-less displays, a bare
// X server or the offscreen platform, do not give the activation back by themselves). Scopes
// nest: a box opened from a dialog keeps the stage out of play until the dialog closes too.

#include <functional>

class QWidget;

namespace platform {

void setOwnerWindow(QWidget* window);
// Null while no owner is set or after the owner was destroyed.
QWidget* ownerWindow();

// `opened` runs when the first box or dialog opens, `closed` when the last one has closed (also
// when a test seam answered it). Null hooks do nothing.
void setModalHooks(std::function<void()> opened, std::function<void()> closed);
// How many boxes and dialogs are open now.
int modalDepth();

class ModalScope {
  public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

} // namespace platform
