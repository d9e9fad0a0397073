#include "platform/boxes/MessageBox.h"
#include "platform/window/Application.h"
#include "platform/window/OwnerWindow.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

using platform::BoxKind;

namespace {

struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
};

enum class Answer { Ok, Cancel, Escape, Close };

// Shows a real box and answers it once it is up; returns what was shown and the result.
bool showAndAnswer(BoxKind kind, const char* caption, const char* text, Answer answer, Seen& seen) {
    answerModal<QMessageBox>([&seen, answer](QMessageBox* box) {
        seen = {box->windowTitle(),     box->text(),       box->icon(),
                box->standardButtons(), box->textFormat(), box->parentWidget()};
        switch (answer) {
        case Answer::Ok:
            box->button(QMessageBox::Ok)->click();
            break;
        case Answer::Cancel:
            box->button(QMessageBox::Cancel)->click();
            break;
        case Answer::Escape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            break;
        }
        case Answer::Close:
            box->close();
            break;
        }
    });
    return platform::showMessageBox(kind, caption, text);
}

class RealMessageBox : public ::testing::Test {
  protected:
    void SetUp() override { platform::startApplication(0, nullptr); }
};

} // namespace

TEST_F(RealMessageBox, CaptionIconAndButtonsFollowTheKind) {
    struct Case {
        BoxKind kind;
        const char* caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    const Case cases[] = {
        {BoxKind::Warning, "Warning", QMessageBox::Warning, QMessageBox::Ok},
        {BoxKind::Stop, "Stop", QMessageBox::Critical, QMessageBox::Ok},
        {BoxKind::Question, "Question", QMessageBox::Warning,
         QMessageBox::Ok | QMessageBox::Cancel},
    };
    for (const Case& c : cases) {
        Seen seen;
        EXPECT_TRUE(showAndAnswer(c.kind, c.caption, "Some <b>text</b>", Answer::Ok, seen));
        EXPECT_EQ(seen.title.toStdString(), c.caption);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        // Names typed by children are shown as they are, never as markup.
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.text.toStdString(), "Some <b>text</b>");
    }
}

TEST_F(RealMessageBox, AQuestionIsTrueOnlyForOk) {
    const std::pair<Answer, bool> cases[] = {{Answer::Ok, true},
                                             {Answer::Cancel, false},
                                             {Answer::Escape, false},
                                             {Answer::Close, false}};
    for (const auto& [answer, expected] : cases) {
        Seen seen;
        EXPECT_EQ(showAndAnswer(BoxKind::Question, "Question", "Quit?", answer, seen), expected)
            << int(answer);
    }
}

TEST_F(RealMessageBox, OwnedByTheOwnerWindowAndFollowedByTheAfterModalHook) {
    int afterModal = 0;
    platform::setModalHooks(nullptr, [&] { ++afterModal; });
    auto* owner = new QWidget;
    platform::setOwnerWindow(owner);
    EXPECT_EQ(platform::ownerWindow(), owner);

    Seen seen;
    showAndAnswer(BoxKind::Warning, "Warning", "owned", Answer::Ok, seen);
    EXPECT_EQ(seen.parent, owner);
    EXPECT_EQ(afterModal, 1);

    // A destroyed owner is forgotten, not left dangling.
    delete owner;
    EXPECT_EQ(platform::ownerWindow(), nullptr);
    showAndAnswer(BoxKind::Stop, "Stop", "unowned", Answer::Ok, seen);
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(afterModal, 2);

    platform::setMessageBoxHook(
        [](BoxKind, const std::string&, const std::string&) { return false; });
    EXPECT_FALSE(platform::showMessageBox(BoxKind::Question, "Question", "hooked"));
    EXPECT_EQ(afterModal, 3); // the seam stands in for a box, the hook follows it too
    platform::setMessageBoxHook(nullptr);
    platform::setModalHooks(nullptr, nullptr);
    platform::setOwnerWindow(nullptr);
}
