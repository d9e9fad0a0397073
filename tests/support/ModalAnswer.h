#pragma once
// Answers a real modal box or dialog from inside its own loop: a zero-interval timer looks for
// the active modal widget of the wanted type and hands it to the action. Until one shows up the
// timer re-arms itself; after many empty turns it gives up and rejects whatever is modal, so a
// test fails instead of hanging. Needs a running QApplication (platform::startApplication).
//
//     answerModal<QMessageBox>([&](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
//     bool ok = platform::showMessageBox(...);

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

template <typename Widget>
void answerModal(std::function<void(Widget*)> action, int turnsLeft = 2000) {
    QTimer::singleShot(0, [action = std::move(action), turnsLeft]() mutable {
        if (auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget())) {
            action(widget);
        } else if (turnsLeft > 0) {
            answerModal<Widget>(std::move(action), turnsLeft - 1);
        } else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
}
