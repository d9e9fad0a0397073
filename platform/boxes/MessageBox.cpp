/*
 * Shows a modal message box chosen by BoxKind, or passes the same kind, caption and text to a hook
 * set by tests. showMessageBox holds a ModalScope around either path. The real box maps each kind
 * to an icon, its buttons, a default button and an escape button, then turns the clicked button
 * into true for OK or Yes.
 */
#include "platform/boxes/MessageBox.h"

#include "platform/pictures/DisplayText.h"
#include "platform/window/OwnerWindow.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace platform {

namespace {

MessageBoxHook& boxHook() {
    static MessageBoxHook hook;
    return hook;
}

bool showRealBox(BoxKind kind, const std::string& caption, const std::string& text) {
    // With no QApplication nothing can be shown, so the message is printed as "caption: text" to
    // standard error and the answer is false.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        return false;
    }
    QMessageBox box(ownerWindow());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    switch (kind) {
    case BoxKind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxKind::Stop:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case BoxKind::Question:
    case BoxKind::RiskyQuestion:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // A plain Question defaults to OK, while RiskyQuestion defaults to Cancel so that a stray
        // Enter destroys nothing.
        box.setDefaultButton(kind == BoxKind::Question ? QMessageBox::Ok : QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case BoxKind::YesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    const int answer = box.exec();
    // Cancel, No and closing the box all give false; the single OK of Warning and Stop gives true.
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

} // namespace

bool showMessageBox(BoxKind kind, const std::string& caption, const std::string& text) {
    ModalScope scope;
    return boxHook() ? boxHook()(kind, caption, text) : showRealBox(kind, caption, text);
}

void setMessageBoxHook(MessageBoxHook hook) {
    boxHook() = std::move(hook);
}

} // namespace platform
