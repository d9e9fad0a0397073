#pragma once
// Answers a real modal box or dialog from inside its own loop: a zero-interval timer looks for
// the active modal widget of the wanted type and hands it to the action. Until one shows up the
// timer re-arms itself; after many empty turns it gives up and rejects whatever is modal, so a
// test fails instead of hanging. Needs a running QApplication (platform::startApplication).
//
//     answerModal<QMessageBox>([&](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
//     bool ok = platform::showMessageBox(...);

#include "platform/movie/MovieTask.h"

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

// Answers a real box only after the stage has serviced its movies `services` times with the box
// up, that is after the frame timer has kept running behind the box for that many frames (paints
// count too). Tests use it to prove what does, or does not, reach a handler while a box is open
// with the real timers running. Lives as long as the test needs it; a box that vanished before
// its answer leaves `answered()` false.
template <typename Widget> class AnswerAfterServices : public platform::Serviced {
  public:
    AnswerAfterServices(int services, std::function<void(Widget*)> action)
        : servicesLeft_(services), action_(std::move(action)) {
        platform::addServiced(this);
        // A box that is never serviced (the frames stopped behind it) would hang the test:
        // after a generous while it is rejected, unanswered, and the test fails instead.
        QTimer::singleShot(kGiveUpMs, &context_, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
    }
    ~AnswerAfterServices() { platform::removeServiced(this); }
    AnswerAfterServices(const AnswerAfterServices&) = delete;
    AnswerAfterServices& operator=(const AnswerAfterServices&) = delete;

    bool answered() const { return answered_; }

    void service() override {
        if (scheduled_ || !qobject_cast<Widget*>(QApplication::activeModalWidget()))
            return;
        if (--servicesLeft_ > 0)
            return;
        scheduled_ = true;
        // Not from inside the stage's render: on the box's own next turn.
        QTimer::singleShot(0, &context_, [this] {
            if (auto* widget = qobject_cast<Widget*>(QApplication::activeModalWidget())) {
                answered_ = true;
                action_(widget);
            }
        });
    }

  private:
    static constexpr int kGiveUpMs = 20000;
    int servicesLeft_;
    bool scheduled_ = false;
    bool answered_ = false;
    std::function<void(Widget*)> action_;
    QObject context_; // a pending answer dies with this object
};
