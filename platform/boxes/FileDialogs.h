#pragma once
// The file dialogs: choose a folder, a file to save to, or a file to open. All are Qt's own
// (non-native) dialogs owned by the owner window, and none changes the process's current
// folder. An answer is a full path; cancelling gives no answer.
//
// Tests install hooks: no dialog is then shown and the hook gives the answer.

#include <functional>
#include <optional>
#include <string>

namespace platform {

std::optional<std::string> chooseFolderDialog(const std::string& title);

// proposed: the path or name offered in the dialog (may be empty). textFilter offers the single
// filter "Text (*.txt)". No extension is added to what the user types; choosing an existing
// file asks before it is overwritten.
std::optional<std::string> chooseSaveFileDialog(const std::string& title,
                                                const std::string& proposed, bool textFilter);

// filter: the dialog's name filters ("Pictures (*.png *.jpg);;All files (*)"); folder: where the
// dialog opens. Only an existing file is an answer.
std::optional<std::string> chooseOpenFileDialog(const std::string& title, const std::string& filter,
                                                const std::string& folder);

using FolderDialogHook = std::function<std::optional<std::string>(const std::string& title)>;
using SaveDialogHook = std::function<std::optional<std::string>(
    const std::string& title, const std::string& proposed, bool textFilter)>;
// Null restores the real dialogs.
void setFolderDialogHook(FolderDialogHook hook);
void setSaveDialogHook(SaveDialogHook hook);

} // namespace platform
