/*
 * Shows the folder, save and open file dialogs, or hands the question to a hook that tests
 * install. Each public function holds a ModalScope for the whole call and asks its hook first if
 * one is set. Otherwise, when a QApplication exists, it runs Qt's non-native dialog owned by
 * ownerWindow(), inside a CurrentFolderKeeper so the process's current folder comes back
 * unchanged. Without a hook or an application the answer stays empty. A chosen path goes back
 * through answerFrom, where an empty path counts as no answer.
 */
#include "platform/boxes/FileDialogs.h"

#include "platform/window/OwnerWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace platform {

namespace {

// A function-local static, built on first use and empty until setFolderDialogHook stores one; an
// empty hook means the real dialog.
FolderDialogHook& folderHook() {
    static FolderDialogHook hook;
    return hook;
}

SaveDialogHook& saveHook() {
    static SaveDialogHook hook;
    return hook;
}

// Puts the current folder back when a dialog is done, whatever the dialog did to it.
class CurrentFolderKeeper {
  public:
    // Saves the current folder when constructed; the destructor sets it back only if it now
    // differs.
    CurrentFolderKeeper() : saved_(QDir::currentPath()) {}
    ~CurrentFolderKeeper() {
        if (QDir::currentPath() != saved_) {
            QDir::setCurrent(saved_);
        }
    }

  private:
    QString saved_;
};

// Widget dialogs need a QApplication, so a bare QCoreApplication or no application at all gives
// false, and the caller then answers nothing.
bool canShowDialogs() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Cancelling gives an empty path, which becomes no answer; otherwise the path is converted to the
// local 8-bit file-name encoding with QFile::encodeName.
std::optional<std::string> answerFrom(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return std::string(QFile::encodeName(path).constData());
}

} // namespace

// The hook wins even when a real dialog could be shown.
std::optional<std::string> chooseFolderDialog(const std::string& title) {
    ModalScope scope;
    std::optional<std::string> answer;
    if (folderHook()) {
        answer = folderHook()(title);
    } else if (canShowDialogs()) {
        CurrentFolderKeeper keeper;
        // ShowDirsOnly lists folders alone, and the empty starting folder leaves the choice to Qt.
        answer = answerFrom(QFileDialog::getExistingDirectory(
            ownerWindow(), QString::fromLocal8Bit(title.c_str()), QString(),
            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog));
    }
    return answer;
}

std::optional<std::string> chooseSaveFileDialog(const std::string& title,
                                                const std::string& proposed, bool textFilter) {
    ModalScope scope;
    std::optional<std::string> answer;
    if (saveHook()) {
        answer = saveHook()(title, proposed, textFilter);
    } else if (canShowDialogs()) {
        CurrentFolderKeeper keeper;
        QFileDialog dialog(ownerWindow(), QString::fromLocal8Bit(title.c_str()));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // With an empty default suffix, a name typed without an extension is returned exactly as
        // typed.
        dialog.setDefaultSuffix(QString()); // what the user typed is the name
        if (textFilter) {
            dialog.setNameFilter(QStringLiteral("Text (*.txt)"));
        }
        // An empty proposal leaves the name field as the dialog starts it.
        if (!proposed.empty()) {
            dialog.selectFile(QFile::decodeName(proposed.c_str()));
        }
        // exec blocks in a nested loop; only an accepted dialog with at least one selected file
        // yields an answer, and the first file is taken.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            answer = answerFrom(dialog.selectedFiles().constFirst());
        }
    }
    return answer;
}

// There is no hook for opening, so without a QApplication this always answers nothing. The filter
// is read as UTF-8, while the title is read as local 8-bit.
std::optional<std::string> chooseOpenFileDialog(const std::string& title, const std::string& filter,
                                                const std::string& folder) {
    ModalScope scope;
    std::optional<std::string> answer;
    if (canShowDialogs()) {
        CurrentFolderKeeper keeper;
        QFileDialog dialog(ownerWindow(), QString::fromLocal8Bit(title.c_str()),
                           QFile::decodeName(folder.c_str()), QString::fromUtf8(filter.c_str()));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            answer = answerFrom(dialog.selectedFiles().constFirst());
        }
    }
    return answer;
}

// Moving an empty std::function in puts the real dialog back.
void setFolderDialogHook(FolderDialogHook hook) {
    folderHook() = std::move(hook);
}

void setSaveDialogHook(SaveDialogHook hook) {
    saveHook() = std::move(hook);
}

} // namespace platform
