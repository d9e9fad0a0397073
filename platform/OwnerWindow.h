#pragma once
// The window that owns every message box and dialog: the stage window once it exists, none
// before. Boxes and dialogs are modal; window-manager-less displays (a bare X server, the
// offscreen platform) do not give the activation back to the stage when one closes, so the
// stage installs an after-modal hook that reactivates it.

#include <functional>

class QWidget;

namespace platform {

void setOwnerWindow(QWidget* window);
// Null while no owner is set or after the owner was destroyed.
QWidget* ownerWindow();

// Called after every message box or dialog has closed (also when a test seam answered it).
void setAfterModalHook(std::function<void()> hook);
void runAfterModalHook();

} // namespace platform
