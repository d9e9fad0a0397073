#pragma once
// platform/boxes/ - everything that asks the user something in a window of its own: message
// boxes (this file), the password box (PasswordBox.h), the modeless dialogs built from layout
// records (DialogWindow.h) and the two file dialogs (FileDialogs.h). Each is owned by the owner
// window and holds the stage out of play while it is open.
//
// Modal message boxes owned by the owner window (platform/window/OwnerWindow.h). The text is shown
// as plain text, never interpreted as markup.
//
// Tests install a hook: no box is then shown, the hook sees what would have been shown and
// gives the answer (true = OK). tests/support/AlertRecorder.h wraps it.

#include <functional>
#include <string>

namespace platform {

enum class BoxKind {
    Warning,  // OK, warning icon
    Stop,     // OK, critical icon
    Question, // OK and Cancel, warning icon
    // OK and Cancel, warning icon, Cancel the default button: a question whose OK destroys
    // data, so a stray Enter keeps everything.
    RiskyQuestion,
    YesNo, // Yes and No, question icon, Yes the default button
};

// True when the user chose OK (Yes). Escape and closing the box answer Cancel (No) for a
// question. Without
// a running application (nothing to show a box with) the text goes to standard error and the
// answer is false.
bool showMessageBox(BoxKind kind, const std::string& caption, const std::string& text);

using MessageBoxHook =
    std::function<bool(BoxKind kind, const std::string& caption, const std::string& text)>;
// Null restores the real boxes.
void setMessageBoxHook(MessageBoxHook hook);

} // namespace platform
