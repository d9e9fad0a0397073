/*
 * Asks for a password in a masked QInputDialog owned by ownerWindow(), or through a hook set by
 * tests, always under a ModalScope. Caption and prompt are read as local 8-bit text, and the typed
 * text is converted back the same way.
 */
#include "platform/boxes/PasswordBox.h"

#include "platform/window/OwnerWindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace platform {

namespace {

PasswordBoxHook& passwordHook() {
    static PasswordBoxHook hook;
    return hook;
}

std::optional<std::string> showRealBox(const std::string& caption, const std::string& prompt) {
    // Without a QApplication the answer is none, and nothing is printed.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return std::nullopt;
    QInputDialog box(ownerWindow());
    box.setWindowTitle(QString::fromLocal8Bit(caption.c_str()));
    box.setLabelText(QString::fromLocal8Bit(prompt.c_str()));
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    QByteArray typed = box.textValue().toLocal8Bit();
    // The text is copied with its explicit length, so every byte of the conversion is kept.
    std::string answer(typed.constData(), size_t(typed.size()));
    // The toolkit's copies of what was typed go now rather than whenever their memory is reused.
    typed.fill('\0');
    // Clears the dialog's own copy of the text as well before the box is destroyed.
    box.setTextValue(QString());
    return answer;
}

} // namespace

std::optional<std::string> askPassword(const std::string& caption, const std::string& prompt) {
    ModalScope scope;
    return passwordHook() ? passwordHook()(caption, prompt) : showRealBox(caption, prompt);
}

void setPasswordBoxHook(PasswordBoxHook hook) {
    passwordHook() = std::move(hook);
}

} // namespace platform
