#pragma once
// Records the message boxes shown while it lives, instead of showing them. Questions (also
// Yes / No ones) are answered from a script (OK or Yes when the script is empty); warnings and
// stops just close. Only one recorder may live at a time:
//
//     AlertRecorder alerts;
//     alerts.answer(false);              // the next question is cancelled
//     ... code under test ...
//     ASSERT_EQ(alerts.boxes().size(), 1u);
//     EXPECT_EQ(alerts.boxes()[0].caption, "Question");

#include "platform/boxes/MessageBox.h"

#include <deque>
#include <string>
#include <vector>

struct RecordedBox {
    platform::BoxKind kind;
    std::string caption;
    std::string text;
};

class AlertRecorder {
  public:
    AlertRecorder() {
        platform::setMessageBoxHook(
            [this](platform::BoxKind kind, const std::string& caption, const std::string& text) {
                boxes_.push_back({kind, caption, text});
                const bool question = kind == platform::BoxKind::Question ||
                                      kind == platform::BoxKind::RiskyQuestion ||
                                      kind == platform::BoxKind::YesNo;
                if (!question || answers_.empty()) {
                    return true;
                }
                const bool ok = answers_.front();
                answers_.pop_front();
                return ok;
            });
    }
    ~AlertRecorder() { platform::setMessageBoxHook(nullptr); }
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    // Queues the answer of a coming question: true = OK, false = Cancel.
    void answer(bool ok) { answers_.push_back(ok); }
    const std::vector<RecordedBox>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }

  private:
    std::vector<RecordedBox> boxes_;
    std::deque<bool> answers_;
};
