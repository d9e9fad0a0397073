/*
 * Shows real Qt message boxes and checks what the platform layer puts in them and what it returns.
 * showAndAnswer first arranges, through answerModal, a callback that records the box's title,
 * text, icon, buttons, text format and parent into a Seen and then answers it by a click, a key or
 * a close; it then calls showMessageBox and returns its result. The tests check the caption, icon
 * and buttons for each kind, which answers make a question true, and whether the box follows the
 * owner window, the after-modal hook and the message box hook. The last test puts the hooks and
 * the owner window back to null at its end.
 */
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

enum class Answer { Ok, Cancel, Enter, Escape, Close };

// Ok answers Yes and Cancel answers No, because a YesNo box has no Ok or Cancel button;
// QMessageBox::button returns null for a button the box lacks, so `other` is used then.
void clickEither(QMessageBox* box, QMessageBox::StandardButton one,
                 QMessageBox::StandardButton other) {
    if (QAbstractButton* button = box->button(one))
        button->click();
    else
        box->button(other)->click();
}

// Shows a real box and answers it once it is up; returns what was shown and the result.
bool showAndAnswer(BoxKind kind, const char* caption, const char* text, Answer answer, Seen& seen) {
    answerModal<QMessageBox>([&seen, answer](QMessageBox* box) {
        // Read while the box is still up, before the answer below closes it.
        seen = {box->windowTitle(),     box->text(),       box->icon(),
                box->standardButtons(), box->textFormat(), box->parentWidget()};
        switch (answer) {
        case Answer::Ok:
            clickEither(box, QMessageBox::Ok, QMessageBox::Yes);
            break;
        case Answer::Cancel:
            clickEither(box, QMessageBox::Cancel, QMessageBox::No);
            break;
        // Return lets the box's default button decide; the cases below expect Ok or Yes from it,
        // except for RiskyQuestion, where they expect false.
        case Answer::Enter: {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
            break;
        }
        case Answer::Escape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
            break;
        }
        // Closes the box without pressing any button, as the window's close control does; a
        // Question closed this way is expected to be false.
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
    // Question and RiskyQuestion both show the Warning icon with Ok and Cancel; only YesNo shows
    // the Question icon, and Stop shows Critical.
    const Case cases[] = {
        {BoxKind::Warning, "Warning", QMessageBox::Warning, QMessageBox::Ok},
        {BoxKind::Stop, "Stop", QMessageBox::Critical, QMessageBox::Ok},
        {BoxKind::Question, "Question", QMessageBox::Warning,
         QMessageBox::Ok | QMessageBox::Cancel},
        {BoxKind::RiskyQuestion, "Question", QMessageBox::Warning,
         QMessageBox::Ok | QMessageBox::Cancel},
        {BoxKind::YesNo, "Question", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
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

// A question is true only for OK (Yes). Enter chooses OK, but for the question whose OK
// destroys data, where it chooses Cancel.
TEST_F(RealMessageBox, AQuestionIsTrueOnlyForOk) {
    // Each row is (kind, answer, expected result); on failure, the kind and answer are printed as
    // integers to name the row.
    const std::tuple<BoxKind, Answer, bool> cases[] = {
        {BoxKind::Question, Answer::Ok, true},
        {BoxKind::Question, Answer::Cancel, false},
        {BoxKind::Question, Answer::Enter, true},
        {BoxKind::Question, Answer::Escape, false},
        {BoxKind::Question, Answer::Close, false},
        {BoxKind::RiskyQuestion, Answer::Ok, true},
        {BoxKind::RiskyQuestion, Answer::Enter, false},
        {BoxKind::RiskyQuestion, Answer::Escape, false},
        {BoxKind::YesNo, Answer::Ok, true},
        {BoxKind::YesNo, Answer::Cancel, false},
        {BoxKind::YesNo, Answer::Enter, true},
        {BoxKind::YesNo, Answer::Escape, false},
    };
    for (const auto& [kind, answer, expected] : cases) {
        Seen seen;
        EXPECT_EQ(showAndAnswer(kind, "Question", "Sure?", answer, seen), expected)
            << int(kind) << " " << int(answer);
    }
}

TEST_F(RealMessageBox, OwnedByTheOwnerWindowAndFollowedByTheAfterModalHook) {
    int afterModal = 0;
    // Only the second hook is set, and it counts how many boxes have finished.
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
    // After the owner is deleted, ownerWindow() must report null, so the next box is shown without
    // a parent.
    EXPECT_EQ(platform::ownerWindow(), nullptr);
    showAndAnswer(BoxKind::Stop, "Stop", "unowned", Answer::Ok, seen);
    EXPECT_EQ(seen.parent, nullptr);
    EXPECT_EQ(afterModal, 2);

    // With this hook set, showMessageBox returns the hook's answer and no box appears, so no
    // answerModal callback is arranged here.
    platform::setMessageBoxHook(
        [](BoxKind, const std::string&, const std::string&) { return false; });
    EXPECT_FALSE(platform::showMessageBox(BoxKind::Question, "Question", "hooked"));
    EXPECT_EQ(afterModal, 3); // the seam stands in for a box, the hook follows it too
    platform::setMessageBoxHook(nullptr);
    // Set back to null so that later tests see real boxes, no hooks and no owner.
    platform::setModalHooks(nullptr, nullptr);
    platform::setOwnerWindow(nullptr);
}
