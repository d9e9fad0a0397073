// What the options scene cannot show through its own behaviour: the list hands back the exact
// bytes it was given, a refill is no choice of the user's, and a dialog may go from inside its
// own command.

#include "platform/DialogWindow.h"
#include "platform/Application.h"
#include "platform/OwnerWindow.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr platform::DialogRecord kSpec = {"Test Dialog", 200, 100};
constexpr platform::ControlRecord kList = {nullptr, 0, 0, 100, 100};
constexpr platform::ControlRecord kButton = {"Go", 110, 10, 70, 20};

struct Listener : platform::DialogListener {
    void dialogCommand(platform::DialogWindow&, int32_t id) override {
        ids.push_back(id);
        if (closeOnCommand)
            dialog.reset();
    }
    std::vector<int32_t> ids;
    bool closeOnCommand = false;
    std::unique_ptr<platform::DialogWindow> dialog;
};

class DialogWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::startApplication(0, nullptr);
        listener.dialog = std::make_unique<platform::DialogWindow>(kSpec, listener);
        listener.dialog->addListBox(7, kList);
        listener.dialog->addButton(8, kButton, true);
        listener.dialog->show();
    }
    void TearDown() override {
        listener.dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QWidget* shown() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Test Dialog")
                return w;
        return nullptr;
    }

    Listener listener;
};

} // namespace

TEST_F(DialogWindowTest, ItemsComeBackByteForByteAndARefillSendsNoSelectionChange) {
    // A name stored in an older 8-bit encoding is no valid text in the locale's.
    const std::vector<std::string> items = {"Ren\xE9", "Zo\xC3\xAB", ""};
    listener.dialog->setItems(7, items);
    ASSERT_EQ(listener.dialog->itemCount(7), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(listener.dialog->itemText(7, i), items[size_t(i)]);
    EXPECT_EQ(listener.dialog->itemText(7, 3), "");

    auto* list = shown()->findChild<QListWidget*>();
    list->item(1)->setSelected(true);
    EXPECT_EQ(listener.ids, std::vector<int32_t>{7});
    EXPECT_TRUE(listener.dialog->isSelected(7, 1));
    listener.dialog->setItems(7, items);
    EXPECT_EQ(listener.dialog->selectedCount(7), 0);
    EXPECT_EQ(listener.ids, std::vector<int32_t>{7});
}

TEST_F(DialogWindowTest, ADialogClosedFromItsOwnCommandGoesAtOnceAndSafely) {
    EXPECT_EQ(platform::modalDepth(), 1);
    listener.closeOnCommand = true;
    shown()->findChild<QPushButton*>()->click();
    EXPECT_EQ(listener.ids, std::vector<int32_t>{8});
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(platform::modalDepth(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(listener.ids.size(), 1u);
}
