// The teacher's options, driven through the real dialogs as the teacher would: clicks, Ctrl
// clicks, typing and keys go to the widgets through the toolkit's own test driver.

#include "scenes/OptionsScene.h"

#include "foundation/Clock.h"
#include "platform/boxes/FileDialogs.h"
#include "platform/boxes/PasswordBox.h"
#include "platform/system/ExportFolder.h"
#include "platform/system/PasswordHash.h"
#include "platform/system/UserFolders.h"
#include "platform/window/OwnerWindow.h"
#include "players/Answers.h"
#include "players/ClassSettings.h"
#include "players/Player.h"
#include "players/Settings.h"
#include "players/TeacherPassword.h"
#include "players/TempFolder.h"
#include "support/ModalAnswer.h"
#include "support/SceneHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Packs a 32-bit value into four bytes, lowest byte first, so a player record can be built by hand
// byte for byte; for example le(1) gives the bytes 01 00 00 00 and le(uint32_t(-1)) gives four
// 0xFF bytes.
std::string le(uint32_t value) {
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// What the owner of the scene is told.
class RequestRecorder : public EventHandler {
  public:
    // Keeps every request in arrival order, so a test can check that ending the scene asks exactly
    // once and names the scene as sender.
    void sceneRequest(Sender sender, int32_t value) override {
        requests.push_back({sender, value});
    }
    std::vector<std::pair<Sender, int32_t>> requests;
};

// Only visible dialogs count, so a dialog that was closed but not yet deleted is not found and the
// lookup returns nullptr; with several matches, the first top-level widget wins.
QDialog* dialogTitled(const char* title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->windowTitle() == title)
            return dialog;
    }
    return nullptr;
}

// Lets the window system's activation and focus changes arrive, as the loop would.
void settle() {
    // A single pass is enough for the offscreen driver; tests call this just before checking
    // isActiveWindow or hasFocus, which change only once these events are handled.
    QCoreApplication::processEvents();
}

// Matches the caption exactly, dots included ("Answers..." not "Answers"); returning nullptr lets
// click() fail with the caption in its message.
QPushButton* buttonOf(QDialog* dialog, const char* caption) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == caption)
            return button;
    return nullptr;
}

// Each test starts with its own empty folders and the same three players: Al with no results, Zoe
// with one pre-test result, and Max, whose record is written byte by byte.
class Options : public ::testing::Test {
  protected:
    void SetUp() override {
        // The data path must be set before any Player is opened, because every player file made
        // below is created in that folder.
        gSettings.setPathsForTesting(data.path().c_str(), "");
        // The shared fonts, which say what a name can hold, as when the teacher signs in.
        h.startScenes();
        gSceneManager.endScene();
        // The teacher's own folders: exports are proposed in Documents, then where the last went.
        platform::setUserDocumentsFolderForTesting(home.makeFolder("Documents").c_str());
        platform::setUserConfigFolderForTesting((home / "config").c_str());
        // Requests from the scene reach the recorder through the stage; TearDown unhooks it before
        // the recorder is destroyed.
        gStage.setHandler(&owner);
        // Al is new; Zoe took the pre-test; Max finished the course (stored under any case).
        makePlayer("Al");
        // Zoe's single result of 18 out of 22 shows up as "82 %" in the progress table and as a
        // result line in her exported block.
        Player zoe;
        zoe.open("Zoe");
        zoe.addResult(ActivityCode::TEST, packDateTime(2002, 2, 5, 14, 7, 9), kPreTestList, 18, 22,
                      95260);
        zoe.close();
        // The name takes a fixed 32 bytes padded with nulls, followed by four 4-byte fields: 32 +
        // 16 = 48 bytes, the same size Create gives a new player. The file name is lowercase but
        // the list shows "Max", so the name shown comes from the record.
        std::string max("Max");
        max.resize(32, '\0');
        data.write("max.vtp", max + le(0) + le(uint32_t(-1)) + le(ActivityCode::DONE) + le(0));
        // Stands in for the save dialog in every test that does not reset it: each request is
        // recorded with its title, proposed path and filter flag, and saveAnswer is returned,
        // where an empty optional acts as Cancel.
        platform::setSaveDialogHook(
            [this](const std::string& title, const std::string& proposed, bool textFilter) {
                saveAsked.push_back({title, proposed, textFilter});
                return saveAnswer;
            });
    }
    void TearDown() override {
        // The scene is stopped first, while the folders and hooks it uses still exist; only then
        // are the hooks reset, so a later test that clears the save hook gets the real dialog.
        scene.stop();
        platform::setSaveDialogHook(nullptr);
        platform::setPasswordBoxHook(nullptr);
        platform::setLeastHashCostForTesting(false);
        // Deletes the widgets queued for deferred deletion now, rather than leaving them for the
        // next test's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gStage.setHandler(nullptr);
        gSettings.setPathsForTesting("", "");
        platform::setUserDocumentsFolderForTesting(nullptr);
        platform::setUserConfigFolderForTesting(nullptr);
    }

    // The assert requires Created, so making a name that is already in the folder fails the test
    // instead of quietly reusing the file.
    void makePlayer(const char* name) {
        Player player;
        ASSERT_EQ(player.open(name), PlayerOpened::Created);
        player.close();
    }
    // Fails the test unless the options dialog is visible and holds a list; every later helper
    // relies on options and list being set.
    void start() {
        scene.start();
        options = dialogTitled("Player Options");
        ASSERT_NE(options, nullptr);
        list = options->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
    }
    // Returns the text shown, in the list's own order, so sorting checks see what the teacher
    // sees.
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (int i = 0; i < list->count(); ++i)
            names.push_back(list->item(i)->text().toStdString());
        return names;
    }
    // A click on the item of that name, with Ctrl to add it to the selection.
    void select(const char* name, bool add = false) {
        // The name must match exactly one item; two rows showing the same text would fail here
        // rather than clicking an arbitrary one.
        auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        // A plain click replaces the selection; a Ctrl click toggles the item, so Ctrl-clicking
        // the only selected item leaves nothing selected.
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          add ? Qt::ControlModifier : Qt::NoModifier,
                          list->visualItemRect(found.front()).center());
    }
    void click(QDialog* dialog, const char* caption) {
        QPushButton* button = buttonOf(dialog, caption);
        ASSERT_NE(button, nullptr) << caption;
        // A click on a disabled button is not delivered as a press, which lets tests check that
        // disabled buttons do nothing.
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A key as the dialog's focused control receives it.
    static void key(QDialog* dialog, Qt::Key k) {
        // Falls back to the dialog itself when none of its controls holds focus, so Enter and Esc
        // still reach the dialog's default and reject handling.
        QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, k);
    }
    QDialog* openCreate() {
        // Returns nullptr when no visible Create Player dialog appeared; callers assert on that
        // before typing.
        click(options, "Create");
        return dialogTitled("Create Player");
    }
    bool fileOf(const char* name) const { return fs::exists(data / name); }
    // Exports the current selection to `path` through the save dialog.
    std::string exportTo(const std::string& path) {
        // Sets the path the hooked save dialog will answer before clicking, then returns whatever
        // bytes ended up at that path.
        saveAnswer = path;
        click(options, "Export");
        return readBytes(path);
    }
    // The exact report block expected for each fixture player: tab-separated fields, CRLF line
    // ends, and an empty line closing each player. Zoe's month argument 2 comes out as March, so
    // months are counted from zero, and the day is padded to two characters ("Mar  5").
    std::string block(const char* name) const {
        if (std::string(name) == "Al")
            return "Al\t0\t#1\tPatterns\r\n\r\n";
        if (std::string(name) == "Max")
            return "Max\t0\tDone\tComplete\r\n\r\n";
        return "Zoe\t0\t#1\tPatterns\r\n"
               "Tue Mar  5 14:07:09 2002\tAssessment\tPre-Test\t18\t22\t  95.3\r\n\r\n";
    }

    // One entry per save dialog request; textFilter is true for the text exports and false for the
    // PDF.
    struct SaveAsked {
        std::string title;
        std::string proposed;
        bool textFilter;
    };

    SceneHarness h;
    TempFolder home;
    TempFolder data;
    TempFolder out;
    RequestRecorder owner;
    // Members are destroyed in reverse order, so the scene goes before the recorder and the
    // temporary folders it reads, and the harness goes last.
    OptionsScene scene;
    QDialog* options = nullptr;
    QListWidget* list = nullptr;
    std::vector<SaveAsked> saveAsked;
    // Empty by default, so a test that clicks Export without setting a path gets a cancelled save.
    std::optional<std::string> saveAnswer;
};

} // namespace

TEST_F(Options, TheDialogShowsThePlayersSortedAndCentredOverTheStage) {
    // Neither a .hash file nor a 48-byte bob.vtp trips up the listing: the hash file is left out,
    // and bob appears by the name in his record.
    data.write("Teacher Password.hash", "not a player\n");
    data.write("bob.vtp", std::string("bob") + std::string(45, '\0'));
    start();
    // "bob" sorts between "Al" and "Max", so sorting ignores case; in plain byte order every
    // lowercase name would follow "Zoe".
    EXPECT_EQ(listed(), (std::vector<std::string>{"Al", "bob", "Max", "Zoe"}));
    EXPECT_EQ(scene.listCount(), 4);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    EXPECT_EQ(options->size(), QSize(340, 288));
    EXPECT_EQ(options->parentWidget(), platform::ownerWindow());
    const QRect stage = platform::ownerWindow()->geometry();
    // The dialog's centre matches the stage's centre exactly, so a change to the fixed 340 by 288
    // size keeps it centred.
    EXPECT_EQ(options->geometry().center(), stage.center());
    EXPECT_EQ(buttonOf(options, "Done")->geometry(), QRect(258, 228, 70, 20));
    EXPECT_EQ(buttonOf(options, "Password...")->geometry(), QRect(258, 108, 70, 20));
    EXPECT_EQ(buttonOf(options, "Answers...")->geometry(), QRect(258, 140, 70, 20));
    EXPECT_EQ(buttonOf(options, "Progress...")->geometry(), QRect(258, 172, 70, 20));
    EXPECT_EQ(list->geometry(), QRect(12, 12, 234, 236));
    EXPECT_TRUE(buttonOf(options, "Done")->isDefault());
    // Activation and focus are only checked after settle(), since they arrive as events from the
    // window system.
    settle();
    EXPECT_TRUE(options->isActiveWindow());
    EXPECT_TRUE(buttonOf(options, "Done")->hasFocus());
    // The stage is out of play for as long as the dialog is open.
    EXPECT_EQ(platform::modalDepth(), 1);
}

TEST_F(Options, ExportDeleteAndAnswersAreEnabledExactlyWhileSomethingIsSelected) {
    start();
    QPushButton* exportButton = buttonOf(options, "Export");
    QPushButton* deleteButton = buttonOf(options, "Delete");
    QPushButton* answersButton = buttonOf(options, "Answers...");
    QPushButton* progressButton = buttonOf(options, "Progress...");
    ASSERT_NE(answersButton, nullptr);
    ASSERT_NE(progressButton, nullptr);
    // With nothing selected, all four per-player buttons start disabled.
    EXPECT_FALSE(progressButton->isEnabled());
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_FALSE(deleteButton->isEnabled());
    EXPECT_FALSE(answersButton->isEnabled());

    select("Max");
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_TRUE(deleteButton->isEnabled());
    EXPECT_TRUE(answersButton->isEnabled());
    EXPECT_TRUE(progressButton->isEnabled());

    select("Max", true); // Ctrl click takes the only selected item away again
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_FALSE(exportButton->isEnabled());
    EXPECT_FALSE(deleteButton->isEnabled());
    EXPECT_FALSE(answersButton->isEnabled());
    EXPECT_FALSE(progressButton->isEnabled());

    // Disabled buttons do nothing when clicked.
    click(options, "Delete");
    click(options, "Answers...");
    EXPECT_TRUE(h.alerts().boxes().empty());
    EXPECT_TRUE(saveAsked.empty());

    // Selecting by keyboard enables them as a click does; a refill after Delete takes the
    // selection, and the buttons with it.
    list->setFocus();
    // Home then Shift+Down selects the first two rows, Al and Max, with no mouse involved.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->selectedItems().size(), 2);
    EXPECT_TRUE(answersButton->isEnabled());
    // The yes answer is queued before the click, because the question box asks as soon as Delete
    // is pressed.
    h.alerts().answer(true);
    click(options, "Delete");
    EXPECT_EQ(list->selectedItems().size(), 0);
    EXPECT_FALSE(answersButton->isEnabled());
}

// Four more players bring the list to seven, enough to reach the shortened form of the question.
TEST_F(Options, DeleteNamesWhoWouldGoAndCancelKeepsEveryFile) {
    for (const char* name : {"Bea", "Cy", "Dot", "Eli"})
        makePlayer(name);
    start();
    struct Case {
        std::vector<const char*> selection;
        const char* asked;
    } cases[] = {
        {{"Zoe"}, "Are you sure you want to delete this player, Zoe?"},
        {{"Al", "Max", "Zoe"}, "Are you sure you want to delete these 3 players: Al, Max and Zoe?"},
        {{"Al", "Bea", "Cy", "Dot", "Eli"},
         "Are you sure you want to delete these 5 players: Al, Bea, Cy, Dot and Eli?"},
        {{"Al", "Bea", "Cy", "Dot", "Eli", "Max", "Zoe"},
         "Are you sure you want to delete these 7 players: Al, Bea, Cy, Dot and 3 more?"}};
    // The first name of each case is a plain click, which drops the previous case's selection; the
    // rest are Ctrl clicks.
    for (const Case& c : cases) {
        bool first = true;
        for (const char* name : c.selection) {
            select(name, !first);
            first = false;
        }
        h.alerts().clear();
        // Answering no must leave every file and every row in place; 7 rows = 3 fixture players +
        // 4 made here.
        h.alerts().answer(false);
        click(options, "Delete");
        ASSERT_EQ(h.alerts().boxes().size(), 1u);
        EXPECT_EQ(h.alerts().boxes()[0].caption, "Question");
        // The only question that destroys data: Enter must not answer it.
        EXPECT_EQ(h.alerts().boxes()[0].kind, platform::BoxKind::RiskyQuestion);
        // Up to five names are listed in full; beyond that the first four are named and the rest
        // counted, so 7 names give "Al, Bea, Cy, Dot and 3 more".
        EXPECT_EQ(h.alerts().boxes()[0].text, c.asked);
        EXPECT_TRUE(fileOf("Al.vtp") && fileOf("max.vtp") && fileOf("Zoe.vtp"));
        EXPECT_EQ(listed().size(), 7u);
    }
}

TEST_F(Options, DeleteWithOKRemovesTheSelectedFilesAndRefillsTheList) {
    // Answers files for both a deleted and a kept player show that only the selected player's
    // answers file goes.
    data.write("Zoe.answers", "VT Answers 1\n");
    data.write("max.answers", "VT Answers 1\n");
    start();
    select("Al");
    select("Zoe", true);
    h.alerts().answer(true);
    click(options, "Delete");
    EXPECT_FALSE(fileOf("Al.vtp"));
    EXPECT_FALSE(fileOf("Zoe.vtp"));
    EXPECT_FALSE(fileOf("Zoe.answers")) << "a player's answers go with the player";
    EXPECT_TRUE(fileOf("max.vtp"));
    EXPECT_TRUE(fileOf("max.answers"));
    EXPECT_EQ(listed(), std::vector<std::string>{"Max"});
    EXPECT_EQ(scene.listCount(), 1);
    EXPECT_FALSE(buttonOf(options, "Delete")->isEnabled());
    // The one box is the question itself; a successful delete raises no second message.
    EXPECT_EQ(h.alerts().boxes().size(), 1u); // the question only
}

TEST_F(Options, APlayerFileThatCannotBeDeletedIsNamedInOneWarning) {
    start();
    select("Al");
    select("Zoe", true);
    // Meanwhile something that is not a player file took Zoe's name; Al's file went already.
    fs::remove(data / "Zoe.vtp");
    data.write("Zoe.vtp/inside", "x");
    fs::remove(data / "Al.vtp");
    h.alerts().answer(true);
    click(options, "Delete");
    // Box 0 is the question and box 1 the single warning; Al, whose file had already vanished, is
    // not named in it.
    ASSERT_EQ(h.alerts().boxes().size(), 2u);
    EXPECT_EQ(h.alerts().boxes()[1].caption, "Warning");
    EXPECT_EQ(h.alerts().boxes()[1].text, "Zoe could not be deleted.");
    EXPECT_FALSE(fileOf("Al.vtp")) << "a vanished player is not made again to be deleted";
    EXPECT_TRUE(fs::is_directory(data / "Zoe.vtp"));
}

TEST_F(Options, CreateWithAnEmptyFieldClosesWithoutAMessageOrAFile) {
    start();
    QDialog* create = openCreate();
    ASSERT_NE(create, nullptr);
    // The create dialog is a fixed 200 by 80 and stacks a second modal level on the options
    // dialog.
    EXPECT_EQ(create->size(), QSize(200, 80));
    EXPECT_EQ(platform::modalDepth(), 2);
    // Counts the files in the data folder before OK, so any file an empty name might leave behind
    // would show up.
    const auto before = std::distance(fs::directory_iterator(data.path()), {});
    click(create, "OK");
    EXPECT_FALSE(scene.createOpen());
    EXPECT_EQ(dialogTitled("Create Player"), nullptr);
    EXPECT_TRUE(h.alerts().boxes().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), {}), before);
    EXPECT_EQ(platform::modalDepth(), 1);
}

TEST_F(Options, CreatingAnExistingNameInOtherCaseWarnsWithTheStoredNameAndStaysOpen) {
    start();
    QDialog* create = openCreate();
    ASSERT_NE(create, nullptr);
    QLineEdit* field = create->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    settle();
    EXPECT_TRUE(field->hasFocus());
    // Both names are refused: "ZOE" matches Zoe in another case and the warning quotes the stored
    // "Zoe", while "tEACHER", which has no player file, is quoted as typed.
    for (const char* typed : {"ZOE", "tEACHER"}) {
        field->clear();
        QTest::keyClicks(field, typed);
        h.alerts().clear();
        // Enter in the line edit acts as OK, going through the same check as a click.
        key(create, Qt::Key_Return); // Enter in the field is OK
        ASSERT_EQ(h.alerts().boxes().size(), 1u) << typed;
        EXPECT_EQ(h.alerts().boxes()[0].caption, "Warning");
        const std::string stored = typed[0] == 'Z' ? "Zoe" : "tEACHER";
        EXPECT_EQ(h.alerts().boxes()[0].text, stored + " already exists.");
        EXPECT_EQ(dialogTitled("Create Player"), create);
        settle();
        // After the warning closes, activation and focus return to the create dialog and its
        // field, so the teacher can retype straight away.
        EXPECT_TRUE(create->isActiveWindow()) << "the focus goes back to the create dialog";
        EXPECT_TRUE(field->hasFocus());
    }
    // Only the fixture's three player files remain; neither refused name left a file.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), {}), 3);
}

TEST_F(Options, CreatingANewNameMakesOneFileAndRefillsTheList) {
    start();
    QDialog* create = openCreate();
    ASSERT_NE(create, nullptr);
    QTest::keyClicks(create->findChild<QLineEdit*>(), "Bea");
    click(create, "OK");
    EXPECT_FALSE(scene.createOpen());
    EXPECT_TRUE(h.alerts().boxes().empty());
    // A new player file is 48 bytes, the same size as Max's hand-built record.
    EXPECT_EQ(readBytes(data / "Bea.vtp").size(), 48u);
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), {}), 4);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Al", "Bea", "Max", "Zoe"}));
    settle();
    EXPECT_TRUE(options->isActiveWindow());
    // Once Create closes, the options dialog is active again and Done holds focus, so Enter ends
    // the scene.
    EXPECT_TRUE(buttonOf(options, "Done")->hasFocus());
}

TEST_F(Options, TheNameFieldTakesNoMoreThanARecordKeeps) {
    start();
    QDialog* create = openCreate();
    ASSERT_NE(create, nullptr);
    QLineEdit* field = create->findChild<QLineEdit*>();
    // The field stops at 32 characters; the eight extra keystrokes are dropped.
    QTest::keyClicks(field, QString(40, QChar('n')));
    EXPECT_EQ(field->text(), QString(32, QChar('n')));
    // Names are stored in Latin-1, one byte a letter: 32 accented letters fill the record.
    field->clear();
    for (int i = 0; i < 40; ++i) {
        // A key event with no key code but with text delivers the accented letter the way an input
        // method would, without needing a keyboard layout that has é.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0xE9)));
        QApplication::sendEvent(field, &press);
    }
    EXPECT_EQ(field->text(), QString(32, QChar(0xE9)));
}

// What Create makes of a name: spaces around it are left out and that is said; a name of spaces,
// or with a character the fonts cannot show, is refused naming the character; an accent makes
// another child.
TEST_F(Options, CreateTrimsSpacesRefusesUnshowableNamesAndTellsAccentsApart) {
    // The name is written with the Latin-1 byte for ë, so a Zoë with a different accent from the
    // Zoé created below already exists.
    makePlayer("Zo\xEB");
    start();
    const struct {
        QString typed;
        const char* warning; // "" for none
        const char* file;    // the file made, "" for none
    } cases[] = {
        {" Sam ", "The spaces before and after the name were left out: the new player is \"Sam\".",
         "Sam.vtp"},
        {"   ", "A name cannot be only spaces.", ""},
        {QString::fromUtf8("Li \u674E\u660E"),
         "A name cannot hold \"\u674E\" (U+674E): the program cannot show that character.", ""},
        {QString::fromUtf8("Ana\u00A0Lu"),
         "A name cannot hold the character U+00A0: the program cannot show it.", ""},
        {QString::fromUtf8("Zo\u00E9"), "", "Zo\u00E9.vtp"},
        {QString::fromUtf8("\u00C9mile"), "", "\u00E9mile.vtp"},
    };
    // Each case opens a fresh create dialog and compares the file count before and after, so
    // exactly one file appears for an accepted name and none for a refused one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QDialog* create = openCreate();
        ASSERT_NE(create, nullptr);
        const auto before = std::distance(fs::directory_iterator(data.path()), {});
        h.alerts().clear();
        // insert() puts in the whole string at once, the way a paste would, so spaces and
        // characters the keyboard could not produce still reach the check.
        create->findChild<QLineEdit*>()->insert(c.typed); // as typed or pasted
        click(create, "OK");
        // " Sam " both warns and creates Sam.vtp, so a warning on its own does not mean the name
        // was refused; only the file decides.
        if (*c.warning) {
            ASSERT_EQ(h.alerts().boxes().size(), 1u);
            EXPECT_EQ(h.alerts().boxes()[0].caption, "Warning");
            EXPECT_EQ(h.alerts().boxes()[0].text, c.warning);
        } else {
            EXPECT_TRUE(h.alerts().boxes().empty());
        }
        // The dialog stays open exactly when no file was made: a trimmed name closes it, a refused
        // name leaves it open.
        EXPECT_EQ(scene.createOpen(), !*c.file) << "a refused name leaves the dialog open";
        EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), {}),
                  before + (*c.file ? 1 : 0));
        EXPECT_TRUE(!*c.file || fileOf(c.file)) << c.file;
        // A refused name leaves the dialog open; Cancel closes it so the next case starts with an
        // empty field.
        if (scene.createOpen())
            click(dialogTitled("Create Player"), "Cancel");
    }
    // Émile sorts between Al and Max, and Zoe, Zoé and Zoë are three different players, listed in
    // that order.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Al", "\u00C9mile", "Max", "Sam", "Zoe",
                                                  "Zo\u00E9", "Zo\u00EB"}));
}

TEST_F(Options, ASecondCreateRaisesTheOpenDialogAndCancelOrEscCloseIt) {
    start();
    QDialog* create = openCreate();
    ASSERT_NE(create, nullptr);
    // The options dialog is activated first, so the second Create has to bring the open create
    // dialog forward again.
    options->activateWindow();
    settle();
    ASSERT_TRUE(options->isActiveWindow());
    click(options, "Create");
    EXPECT_EQ(dialogTitled("Create Player"), create);
    settle();
    EXPECT_TRUE(create->isActiveWindow());
    // Counts visible create dialogs by title: the second Create must raise the one already open
    // rather than open another.
    int creates = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        creates += widget->isVisible() && widget->windowTitle() == "Create Player";
    EXPECT_EQ(creates, 1);

    QTest::keyClicks(create->findChild<QLineEdit*>(), "Cy");
    click(create, "Cancel");
    EXPECT_FALSE(scene.createOpen());
    EXPECT_FALSE(fileOf("Cy.vtp"));

    create = openCreate();
    ASSERT_NE(create, nullptr);
    QTest::keyClicks(create->findChild<QLineEdit*>(), "Cy");
    // Esc closes only the create dialog; the options dialog stays open and the scene's owner hears
    // nothing.
    key(create, Qt::Key_Escape);
    EXPECT_FALSE(scene.createOpen());
    EXPECT_FALSE(fileOf("Cy.vtp"));
    EXPECT_TRUE(scene.optionsOpen()) << "Esc in the create dialog is its Cancel";
    EXPECT_TRUE(owner.requests.empty());
}

TEST_F(Options, DoneEnterAndEscEachEndTheSceneWithOneRequest) {
    struct Case {
        const char* how;
        std::function<void()> act;
    } cases[] = {
        {"Done", [this] { click(options, "Done"); }},
        {"Enter", [this] { key(options, Qt::Key_Return); }},
        {"Esc", [this] { key(options, Qt::Key_Escape); }},
        {"Esc in the list",
         [this] {
             // A selected row with focus in the list must not swallow Esc; it still ends the
             // scene.
             select("Al");
             list->setFocus();
             key(options, Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        owner.requests.clear();
        start();
        c.act();
        EXPECT_FALSE(scene.optionsOpen()) << c.how;
        EXPECT_EQ(dialogTitled("Player Options"), nullptr) << c.how;
        EXPECT_EQ(platform::modalDepth(), 0) << c.how;
        // The request is counted only after the harness drains its pending work.
        h.drain();
        ASSERT_EQ(owner.requests.size(), 1u) << c.how;
        EXPECT_EQ(owner.requests[0].first, &scene);
        EXPECT_EQ(owner.requests[0].second, 0);
        // Stops the scene between cases so the next start() begins with a fresh dialog.
        scene.stop();
    }
}

TEST_F(Options, DoneLeavesAnOpenCreateDialogForStop) {
    start();
    ASSERT_NE(openCreate(), nullptr);
    // Done closes the options dialog but leaves an open create dialog, which alone keeps one modal
    // level until stop() closes it.
    click(options, "Done");
    EXPECT_TRUE(scene.createOpen());
    EXPECT_EQ(platform::modalDepth(), 1);
    scene.stop();
    EXPECT_FALSE(scene.createOpen());
    EXPECT_EQ(platform::modalDepth(), 0);
    // A second stop() with nothing open must change nothing.
    scene.stop(); // twice is harmless
}

// ---- The export

TEST_F(Options, EachKindOfPlayerIsExportedByteForByte) {
    // Each export overwrites the same file, so each comparison sees only the one selected player's
    // block.
    start();
    for (const char* name : {"Al", "Zoe", "Max"}) {
        select(name);
        EXPECT_EQ(exportTo(out / "one.txt"), block(name)) << name;
    }
    ASSERT_EQ(saveAsked.size(), 3u);
    // The first proposal is in Documents and the second in out, the folder the first export went
    // to.
    EXPECT_EQ(saveAsked[0].title, "");
    EXPECT_EQ(fs::path(saveAsked[0].proposed).filename(), "VT Report.txt");
    // The documents folder first (the program's own folder is read-only when installed), then
    // the folder the last export went to.
    EXPECT_EQ(fs::path(saveAsked[0].proposed).parent_path(), home / "Documents");
    EXPECT_EQ(fs::path(saveAsked[1].proposed).parent_path(), out.path());
    EXPECT_TRUE(saveAsked[0].textFilter);
    EXPECT_TRUE(h.alerts().boxes().empty());
}

TEST_F(Options, ThreePlayersComeInListOrderOverALongerOldReport) {
    start();
    select("Zoe");
    // Selected as Zoe, Al, Max, yet written in list order, Al, Max, Zoe; the 4000-byte old report
    // must be replaced completely, not partly overwritten.
    select("Al", true);
    select("Max", true);
    out.write("VT Report.txt", std::string(4000, 'x'));
    EXPECT_EQ(exportTo(out / "VT Report.txt"), block("Al") + block("Max") + block("Zoe"));
}

TEST_F(Options, ExportNeverMakesOrChangesAPlayerFile) {
    start();
    select("Al");
    select("Zoe", true);
    // Al's file is gone before the export; his block still comes out as a new player's, and no
    // file is made for him.
    fs::remove(data / "Al.vtp"); // gone meanwhile, from another machine
    const auto zoeTime = fs::last_write_time(data / "Zoe.vtp");
    EXPECT_EQ(exportTo(out / "r.txt"), block("Al") + block("Zoe"));
    EXPECT_FALSE(fileOf("Al.vtp"));
    EXPECT_EQ(fs::last_write_time(data / "Zoe.vtp"), zoeTime);
}

TEST_F(Options, CancellingTheSaveDialogWritesNothing) {
    start();
    select("Al");
    // An empty answer is the save dialog's Cancel: one request is recorded, and no file or message
    // follows.
    saveAnswer.reset();
    click(options, "Export");
    EXPECT_EQ(saveAsked.size(), 1u);
    EXPECT_TRUE(fs::is_empty(out.path()));
    EXPECT_TRUE(h.alerts().boxes().empty());
}

TEST_F(Options, AReportThatCannotBeWrittenIsNamedInOneWarning) {
    start();
    select("Zoe");
    // A folder that does not exist, a folder, a file another export holds, a full device.
    FileSpec held;
    out.write("held.txt", "");
    ASSERT_TRUE(held.setFromPath((out / "held.txt").c_str()) && held.open(true));
    for (const std::string& target :
         {out / "missing/VT Report.txt", out.path(), out / "held.txt", std::string("/dev/full")}) {
        h.alerts().clear();
        saveAnswer = target;
        click(options, "Export");
        ASSERT_EQ(h.alerts().boxes().size(), 1u) << target;
        EXPECT_EQ(h.alerts().boxes()[0].caption, "Warning");
        EXPECT_EQ(h.alerts().boxes()[0].text, "The report could not be written to " + target + ".");
    }
    // A failed export does not create the missing folder or truncate the held file.
    EXPECT_FALSE(fs::exists(out / "missing"));
    EXPECT_EQ(readBytes(out / "held.txt"), "");
    // The wait cursor set for the export is removed again on every failure path.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is gone again";
}

TEST_F(Options, TheRealSaveDialogProposesTheReportNameWithTheTextFilter) {
    // With the hook removed, the real QFileDialog opens; answerModal inspects it and accepts a
    // file name while it is modal.
    platform::setSaveDialogHook(nullptr);
    start();
    select("Al");
    QStringList filters;
    QString proposed;
    QWidget* parent = nullptr;
    answerModal<QFileDialog>([&](QFileDialog* dialog) {
        filters = dialog->nameFilters();
        parent = dialog->parentWidget();
        // selectedFiles() is read before selectFile() changes it, so it still holds the proposed
        // path.
        proposed = dialog->selectedFiles().value(0);
        dialog->selectFile(QString::fromStdString(out / "chosen.txt"));
        static_cast<QDialog*>(dialog)->accept();
    });
    click(options, "Export");
    EXPECT_EQ(filters, QStringList{"Text (*.txt)"});
    EXPECT_TRUE(proposed.endsWith("/VT Report.txt")) << proposed.toStdString();
    EXPECT_EQ(parent, platform::ownerWindow());
    EXPECT_EQ(readBytes(out / "chosen.txt"), block("Al"));
}

// ---- The progress window

namespace {

// Matches any visible top-level widget titled "Progress", not just dialogs.
QWidget* progressWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == "Progress")
            return widget;
    return nullptr;
}

// Fails the test with the caption when no button matches; a matching button is clicked and the
// function returns right away.
void clickInProgress(const char* caption) {
    QWidget* window = progressWindow();
    ASSERT_NE(window, nullptr);
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == caption)
            return QTest::mouseClick(button, Qt::LeftButton);
    FAIL() << caption;
}

} // namespace

TEST_F(Options, ProgressShowsTheSelectedChildrenAndSavesTheirReport) {
    start();
    select("Zoe");
    select("Max", true);
    click(options, "Progress...");
    ASSERT_TRUE(scene.progressOpen());
    QWidget* window = progressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), platform::ownerWindow());
    EXPECT_EQ(platform::modalDepth(), 2); // the stage stays out of play
    // Rows are sorted by name, Max then Zoe, though Zoe was selected first; 18 out of 22 is 81.8
    // %, shown rounded as "82 %".
    auto* table = window->findChild<QTableWidget*>("classTable");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "Max");
    EXPECT_EQ(table->item(1, 0)->text(), "Zoe");
    EXPECT_EQ(table->item(1, 4)->text(), "82 %"); // 18 of 22, as Zoe was shown it

    // Saved where the last export went, proposed as "VT Progress.pdf".
    platform::rememberExportFolder(out / "earlier.txt");
    saveAnswer = out / "class.pdf";
    clickInProgress("Save as PDF...");
    ASSERT_EQ(saveAsked.size(), 1u);
    EXPECT_EQ(saveAsked[0].proposed, out / "VT Progress.pdf");
    EXPECT_FALSE(saveAsked[0].textFilter);
    // Only the PDF header is checked, as proof that the file holds a PDF and not text.
    EXPECT_EQ(readBytes(out / "class.pdf").substr(0, 5), "%PDF-");
    EXPECT_TRUE(h.alerts().boxes().empty());

    // A failed save warns once and leaves the progress window open, so the teacher can choose
    // another place.
    saveAnswer = out / "missing/class.pdf";
    clickInProgress("Save as PDF...");
    ASSERT_EQ(h.alerts().boxes().size(), 1u);
    EXPECT_EQ(h.alerts().boxes()[0].text,
              "The progress report could not be written to " + out / "missing/class.pdf" + ".");
    EXPECT_TRUE(scene.progressOpen());

    clickInProgress("Close");
    EXPECT_FALSE(scene.progressOpen());
    // Close drops back to the options dialog's single modal level.
    EXPECT_EQ(platform::modalDepth(), 1);
    EXPECT_TRUE(scene.optionsOpen());
}

TEST_F(Options, DoneClosesTheProgressWindowToo) {
    start();
    select("Al");
    click(options, "Progress...");
    ASSERT_TRUE(scene.progressOpen());
    // Done also closes an open progress window, bringing the modal depth straight to zero.
    click(options, "Done");
    EXPECT_FALSE(scene.progressOpen());
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(platform::modalDepth(), 0);
}

// ---- The answers export

TEST_F(Options, AnswersOfTheSelectedPlayersAreExportedAsATable) {
    FileSpec zoe;
    zoe.setFromPath((data / "Zoe.answers").c_str());
    const uint32_t at = packDateTime(2002, 2, 5, 14, 7, 9);
    // Three answers in Zoe's answers file: two wrong (one with a trailing space, one empty) and
    // one right despite another case.
    ASSERT_TRUE(appendAnswers(zoe, {{at, kPreTestList, "leaves", "leaves ", false},
                                    {at, kPreTestList, "eight", "", false},
                                    {at, kPreTestList, "robot", "Robot", true}}));
    start();
    select("Zoe");
    select("Al", true);
    saveAnswer = out / "answers.txt";
    // The answers export proposes "VT Answers.txt" in Documents with the text filter, the same
    // folder rule as the report.
    click(options, "Answers...");
    ASSERT_EQ(saveAsked.size(), 1u);
    EXPECT_EQ(fs::path(saveAsked[0].proposed).filename(), "VT Answers.txt");
    EXPECT_EQ(fs::path(saveAsked[0].proposed).parent_path(), home / "Documents");
    EXPECT_TRUE(saveAsked[0].textFilter);
    // A UTF-8 BOM, then a header row and one row per answer, players in list order. Typed text is
    // quoted so a trailing space or an empty answer stays visible. Each player ends with a "Most
    // often wrong" row listing the wrong words with counts, and Al, who has none, gets "no answers
    // kept".
    EXPECT_EQ(readBytes(out / "answers.txt"),
              "\xEF\xBB\xBFPlayer\tDate and time\tList\tWord\tTyped\tRight\r\n"
              "Al\tMost often wrong\t\tno answers kept\t\t\r\n"
              "Zoe\t2002-03-05 14:07:09\tPre-Test\tleaves\t\"leaves \"\tno\r\n"
              "Zoe\t2002-03-05 14:07:09\tPre-Test\teight\t\"\"\tno\r\n"
              "Zoe\t2002-03-05 14:07:09\tPre-Test\trobot\t\"Robot\"\tyes\r\n"
              "Zoe\tMost often wrong\t\teight (1), leaves (1)\t\t\r\n");
    EXPECT_TRUE(h.alerts().boxes().empty());
    settle();
    EXPECT_TRUE(options->isActiveWindow());
    EXPECT_TRUE(buttonOf(options, "Done")->hasFocus());

    // A place that takes no file is named in one warning.
    saveAnswer = out.path();
    click(options, "Answers...");
    ASSERT_EQ(h.alerts().boxes().size(), 1u);
    EXPECT_EQ(h.alerts().boxes()[0].text,
              "The answers could not be written to " + out.path() + ".");
}

// ---- The password

TEST_F(Options, PasswordIsAskedTwiceAndAnEmptyOneRemovesIt) {
    // The cheapest hash cost keeps each password set and check fast.
    platform::setLeastHashCostForTesting(true);
    std::deque<std::optional<std::string>> typed;
    std::vector<std::string> prompts;
    // Each prompt takes the next queued answer; an empty optional acts as Cancel on that prompt.
    platform::setPasswordBoxHook([&](const std::string& caption, const std::string& prompt) {
        EXPECT_EQ(caption, "Teacher Password");
        prompts.push_back(prompt);
        std::optional<std::string> answer = typed.front();
        typed.pop_front();
        return answer;
    });
    start();
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> answers;
        bool setAfter;
        const char* warning;
    } cases[] = {
        {"set", {"owl", "owl"}, true, nullptr},
        {"different",
         {"cat", "cot"},
         true,
         "The two passwords differ; the password was not changed."},
        {"cancelled", {std::nullopt}, true, nullptr},
        {"cancelled second", {"", std::nullopt}, true, nullptr},
        {"removed", {"", ""}, false, nullptr},
    };
    for (const Case& c : cases) {
        // Each case queues exactly the answers it needs; typed being empty afterwards shows no
        // further prompt was asked and none went unasked.
        typed.assign(c.answers.begin(), c.answers.end());
        h.alerts().clear();
        click(options, "Password...");
        EXPECT_TRUE(typed.empty()) << c.what;
        EXPECT_EQ(teacherPasswordSet(), c.setAfter) << c.what;
        ASSERT_EQ(h.alerts().boxes().size(), c.warning ? 1u : 0u)
            << c.what << (h.alerts().boxes().empty() ? "" : h.alerts().boxes()[0].text);
        if (c.warning) {
            EXPECT_EQ(h.alerts().boxes()[0].text, c.warning);
        }
        if (c.setAfter) {
            // After a mismatch or either cancel, the password set in the first case still checks,
            // so nothing was changed.
            EXPECT_TRUE(checkTeacherPassword("owl")) << c.what;
            EXPECT_FALSE(checkTeacherPassword("cat")) << c.what;
        }
    }
    // Nine prompts in all: two each for set, different, cancelled second and removed, and one for
    // cancelled, where Cancel ends it at once.
    EXPECT_EQ(prompts.size(), 9u);
    EXPECT_EQ(listed().size(), 3u) << "the password file is no player";
}

TEST_F(Options, TheSentenceSwitchShowsAndStoresTheClassChoice) {
    // The class settings file sits in the data folder next to the player files.
    const std::string file = data / kClassSettingsFileName;
    struct Case {
        const char* before; // null: no file
        bool shown;
        const char* after; // null: the box could not store the change
    };
    // A missing file shows the box ticked, and a change writes a new file; an unknown key is kept
    // in its place; a file with another version line or one that cannot be read is left untouched,
    // and the change is refused.
    const Case cases[] = {
        {nullptr, true, "VT Class 1\nSayInSentence=0\n"},
        {"VT Class 1\nSayInSentence=0\n", false, "VT Class 1\nSayInSentence=1\n"},
        {"VT Class 1\nLater=2\nSayInSentence=1\n", true, "VT Class 1\nLater=2\nSayInSentence=0\n"},
        {"VT Class 9\nSayInSentence=0\n", false, nullptr}, // a later version's: left alone
        {"damaged\n", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "(no file)");
        fs::remove(file);
        if (c.before)
            data.write(kClassSettingsFileName, c.before);
        h.alerts().clear();
        start();
        auto* box = options->findChild<QCheckBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Say each word in a sentence");
        EXPECT_EQ(box->geometry(), QRect(12, 258, 316, 20));
        EXPECT_EQ(box->isChecked(), c.shown);
        QTest::mouseClick(box, Qt::LeftButton);
        if (c.after) {
            EXPECT_TRUE(h.alerts().boxes().empty());
            EXPECT_EQ(readBytes(file), c.after);
            EXPECT_EQ(box->isChecked(), !c.shown);
        } else {
            ASSERT_EQ(h.alerts().boxes().size(), 1u);
            // The warning names the settings file's full path, and the box flips back to what the
            // file holds.
            EXPECT_NE(h.alerts().boxes()[0].text.find(file), std::string::npos);
            EXPECT_EQ(readBytes(file), c.before);
            EXPECT_EQ(box->isChecked(), c.shown) << "the box shows what the folder holds";
        }
        EXPECT_EQ(listed(), (std::vector<std::string>{"Al", "Max", "Zoe"}))
            << "the file is no player";
        scene.stop();
        // Deletes the stopped scene's widgets before the next case starts a new dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A name stored in UTF-8 with a right-to-left override shows the control as a mark, never
// turned around; the row still stands for the stored name, so deleting it removes that very
// file.
TEST_F(Options, ANameWithABidirectionalControlShowsItAsAMarkAndDeletesItsOwnFile) {
    // "Zo", the three UTF-8 bytes of U+202E, then "eoz": seven bytes, padded with nulls to the
    // 32-byte name field.
    const std::string stored = "Zo\xE2\x80\xAE"
                               "eoz";
    // The 16 bytes after the name make the file 48 bytes, the size of a player record.
    data.write("Zoe-rtl.vtp", stored + std::string(size_t(32) - stored.size(), '\0') +
                                  std::string("\0\0\0\0\0\0\0\0NTAP\0\0\0\0", 16));
    start();
    // The control is shown as the text "<U+202E>", so the row reads in order and sorts between Max
    // and Zoe.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Al", "Max", "Zo<U+202E>eoz", "Zoe"}));
    select("Zo<U+202E>eoz");
    h.alerts().answer(true);
    click(options, "Delete");
    // Deleting that row removes the file it was read from, not Zoe.vtp, whose shown name is close
    // to it.
    EXPECT_FALSE(fileOf("Zoe-rtl.vtp"));
    EXPECT_TRUE(fileOf("Zoe.vtp"));
    EXPECT_EQ(listed(), (std::vector<std::string>{"Al", "Max", "Zoe"}));
}
