#pragma once
// Modeless dialogs built at run time from layout records: an empty frame whose client area has
// the wanted size, centred over the owner window (platform/window/OwnerWindow.h), with push
// buttons, check boxes, a list and a one-line field placed at fixed pixel positions inside it.
//
// The dialog decides nothing. Every click of a button, every change of the list's selection and
// the keyboard's dialog commands go to a DialogListener by control id, as a dialog procedure
// would receive them; the listener keeps the records and the command handling. Enter clicks the
// focused button or else the default button, as dialogs do; Esc and the frame's close button
// give kDialogCancel and close nothing by themselves.
//
// While a DialogWindow exists it holds a ModalScope, so the stage stays out of play until the
// last dialog (and any box opened from it) has gone. A dialog may be destroyed from inside one
// of its own commands: the window is hidden at once and deleted on a later turn of the loop.
//
// Listeners must not let exceptions escape: a command arrives straight from the toolkit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct DialogRecord {
    const char* title;
    int16_t clientWidth;
    int16_t clientHeight;
};

struct ControlRecord {
    const char* caption; // none for the list and the field
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
};

// The dialog-wide commands: the standard OK (Enter where no button takes it) and Cancel (Esc,
// the close button of the frame).
constexpr int32_t kDialogOk = 1;
constexpr int32_t kDialogCancel = 2;

class DialogWindow;

class DialogListener {
  public:
    // A button's click, a change of the list's selection (by the user), or kDialogOk /
    // kDialogCancel for the dialog as a whole.
    virtual void dialogCommand(DialogWindow& dialog, int32_t id) = 0;

  protected:
    ~DialogListener() = default;
};

class DialogWindow {
  public:
    // Makes the hidden frame, centred over the owner window (over the screen without one).
    DialogWindow(const DialogRecord& record, DialogListener& listener);
    ~DialogWindow();
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    // ---- Controls (ids are the listener's; each id once per dialog)
    void addButton(int32_t id, const ControlRecord& record, bool isDefault);
    // A check box with its caption beside it; a click by the user toggles it and sends its id.
    void addCheckBox(int32_t id, const ControlRecord& record);
    // A bordered list with a vertical scroll bar that is always there, and extended multiple
    // selection (click, Shift and Ctrl clicks, keyboard). Items keep the order they are given.
    void addListBox(int32_t id, const ControlRecord& record);
    // A borderless one-line field that takes at most `maxCharacters` characters.
    void addEdit(int32_t id, const ControlRecord& record, int32_t maxCharacters);

    // ---- The window
    void show();
    // Raises and activates the dialog (after a box, or when asked for again).
    void bringToFront();
    bool isActive() const;
    void focus(int32_t id);
    void setEnabled(int32_t id, bool enabled);
    bool isEnabled(int32_t id) const;
    // Setting a check box sends nothing.
    void setChecked(int32_t id, bool checked);
    bool isChecked(int32_t id) const;

    // ---- The list (item texts come back exactly as given, byte for byte)
    void setItems(int32_t id, const std::vector<std::string>& items);
    int32_t itemCount(int32_t id) const;
    std::string itemText(int32_t id, int32_t index) const;
    bool isSelected(int32_t id, int32_t index) const;
    int32_t selectedCount(int32_t id) const;

    // ---- The field, in Latin-1. Characters beyond it are left out of the text; the first of
    // them is told through `beyondLatin1` (0 when there is none).
    std::string text(int32_t id, uint32_t* beyondLatin1 = nullptr) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// While one lives, the wait cursor shows over every window of the program, the dialogs
// included. They nest.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace platform
