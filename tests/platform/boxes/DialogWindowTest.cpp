// What the options scene cannot show through its own behaviour: the list hands back the exact
// bytes it was given, a refill is no choice of the user's, and a dialog may go from inside its
// own command.

#include "platform/boxes/DialogWindow.h"
#include "platform/window/Application.h"
#include "platform/window/OwnerWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <iterator>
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

// Names are Latin-1 and show as such; bytes that are well-formed UTF-8 (a name an earlier
// version stored so, with letters Latin-1 lacks) show as UTF-8.
TEST_F(DialogWindowTest, ItemsShowLatin1NamesAndEarlierUtf8Names) {
    const struct {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"Ren\xE9", QString::fromUtf8("Ren\u00E9")},
        {"Zo\xEB", QString::fromUtf8("Zo\u00EB")},
        {"\xC9mile \xD8ster", QString::fromUtf8("\u00C9mile \u00D8ster")},
        {"\xE6\x9D\x8E", QString::fromUtf8("\u674E")},
        {"Anna", "Anna"},
    };
    std::vector<std::string> items;
    for (const auto& c : cases)
        items.push_back(c.bytes);
    listener.dialog->setItems(7, items);
    auto* list = shown()->findChild<QListWidget*>();
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(list->item(i)->text(), cases[i].shown) << cases[i].bytes;
}

// The field gives Latin-1 and names the first character beyond it, which the caller refuses.
TEST_F(DialogWindowTest, TheFieldGivesLatin1AndTellsTheFirstCharacterBeyondIt) {
    constexpr platform::ControlRecord kField = {nullptr, 110, 40, 80, 20};
    listener.dialog->addEdit(9, kField, 32);
    auto* field = shown()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    const struct {
        QString typed;
        std::string latin1;
        uint32_t beyond;
    } cases[] = {
        {QString::fromUtf8("Zo\u00EB"), "Zo\xEB", 0},
        {QString::fromUtf8("Li \u674E\u660E"), "Li ", 0x674E},
        {QString::fromUtf8("a\U0001F600b"), "ab", 0x1F600},
    };
    for (const auto& c : cases) {
        field->setText(c.typed);
        uint32_t beyond = 1;
        EXPECT_EQ(listener.dialog->text(9, &beyond), c.latin1);
        EXPECT_EQ(beyond, c.beyond);
    }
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
