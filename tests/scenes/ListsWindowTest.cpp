// The teacher's lists window, driven offscreen through its real widgets with the real owner side
// (files in a temporary data folder, the real text checks, the real voices and the media set).

#include "platform/teacher/ListsWindow.h"

#include "platform/boxes/FileDialogs.h"
#include "platform/speech/ListSpeech.h"
#include "players/Settings.h"
#include "players/TeacherLists.h"
#include "players/TempFolder.h"
#include "scenes/OptionsScene.h"
#include "scenes/TeacherListsKeeper.h"
#include "support/AlertRecorder.h"
#include "support/SceneHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Returns true as soon as any text contains part anywhere in it; an empty vector gives false. The
// tests use it to find one message among all those said, whatever its position.
bool anyHolds(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

// Decodes picture bytes kept in a std::string; if they do not decode, the returned image stays
// null and the size and pixel checks that use it fail.
QImage imageOf(const std::string& png) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), qsizetype(png.size()));
    return image;
}

// One teacher at the window: the window, its owner side and a hand on its controls.
struct Teacher {
    // The keeper is the owner side, and its callback counts closes. The window takes the keeper by
    // reference, so keeper must stay declared before window.
    TeacherListsKeeper keeper{[this] { closedCount++; }};
    platform::ListsWindow window{keeper};
    int closedCount = 0;

    // Showing the window gives its widgets real geometry, which the mouse clicks and
    // visualItemRect below rely on.
    Teacher() { window.show(); }
    // Looks the widget up by object name anywhere under the window's frame. A missing name is
    // reported as a failure naming it, and null is still returned to the caller.
    template <typename Widget> Widget* get(const char* name) const {
        auto* widget = window.frame()->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // A real mouse click, so a disabled button ignores it just as it would a user's click.
    void click(const char* name) const {
        QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton);
    }
    // Selecting all first makes the typed keys replace the current name rather than add to it.
    void typeName(const char* name) const {
        auto* field = get<QLineEdit>("name");
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(name));
    }
    // Goes through the system clipboard and the window's own paste button; in the text, a tab
    // separates a word from its sentence.
    void paste(const std::string& text) const {
        QApplication::clipboard()->setText(QString::fromUtf8(text.c_str()));
        click("paste");
    }
    // Clicks the centre of the row's rectangle, given in viewport coordinates, so the choice takes
    // the same path as a user's click.
    void chooseList(int row) const {
        auto* lists = get<QListWidget>("lists");
        QTest::mouseClick(lists->viewport(), Qt::LeftButton, Qt::NoModifier,
                          lists->visualItemRect(lists->item(row)).center());
    }
    // Column 1 is the word column, the same one editCell(row, 1, ...) rewrites.
    void selectWord(int row) const { get<QTableWidget>("words")->setCurrentCell(row, 1); }
    void editCell(int row, int column, const char* text) const {
        get<QTableWidget>("words")->item(row, column)->setText(QString::fromUtf8(text));
    }
    // Each call builds a fresh copy, so lastMessage reads the list twice.
    std::vector<std::string> messages() const { return window.messages(); }
    // With VT_SHOTS_DIR set, the window as it looks now goes there as <name>.png.
    void shoot(const char* name) const {
        // Does nothing when the variable is unset, so ordinary runs write no files.
        if (const char* dir = std::getenv("VT_SHOTS_DIR"))
            window.frame()->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
    }
    std::string lastMessage() const { return messages().empty() ? "" : messages().back(); }
};

// Each test gets empty temporary folders: data holds the saved lists, and files holds the files
// that are imported, exported or chosen as pictures.
class ListsWindowTest : public ::testing::Test {
  protected:
    // Settings and folder both point at the data folder, so the window saves where onDisc and
    // loadTeacherList read. The open-file hook answers every file question with whatever
    // fileAnswer holds at that moment.
    void SetUp() override {
        gSettings.setPathsForTesting(data.path().c_str(), "");
        folder.setFromPath(data.path().c_str());
        platform::ListsWindow::setOpenFileHook([this](const std::string&) { return fileAnswer; });
    }
    // The hooks are cleared so no later test calls a lambda that captures this fixture. Posted
    // deferred deletes run here, before the fixture's members go away.
    void TearDown() override {
        platform::ListsWindow::setOpenFileHook(nullptr);
        platform::setSaveDialogHook(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gSettings.setPathsForTesting("", "");
    }
    // Reads the folder again on each call, so it always reflects the latest save or delete.
    std::vector<TeacherListEntry> onDisc() const { return listTeacherLists(folder); }

    SceneHarness h;
    TempFolder data;
    TempFolder files;
    FileSpec folder;
    AlertRecorder alerts;
    // Set by a test just before it clicks import or pictureFile.
    std::optional<std::string> fileAnswer;
};

} // namespace

// The Options dialog is found among the visible top-level windows by its title; if several match,
// the last one wins.
TEST_F(ListsWindowTest, TheOptionsButtonOpensTheWindowAndCloseGivesTheDialogBack) {
    OptionsScene scene;
    scene.start();
    QWidget* options = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == "Player Options")
            options = widget;
    ASSERT_NE(options, nullptr);
    QPushButton* lists = nullptr;
    for (QPushButton* button : options->findChildren<QPushButton*>())
        if (button->text() == "Lists...")
            lists = button;
    ASSERT_NE(lists, nullptr);
    // The button's place in the dialog is checked to the pixel.
    EXPECT_EQ(lists->geometry(), QRect(258, 204, 70, 20));
    QTest::mouseClick(lists, Qt::LeftButton);
    ASSERT_NE(scene.listsWindow(), nullptr);
    QWidget* frame = scene.listsWindow()->frame();
    EXPECT_TRUE(frame->isVisible());
    // On the screen, its title bar in reach, no wider than the screen unless it cannot be.
    const QRect screen = frame->screen()->availableGeometry();
    // The top-left corner must lie on the available screen. The size may exceed the screen only as
    // far as the minimum size hint forces it to.
    EXPECT_TRUE(screen.contains(frame->geometry().topLeft())) << frame->x() << "," << frame->y();
    EXPECT_LE(frame->width(), std::max(screen.width(), frame->minimumSizeHint().width()));
    EXPECT_LE(frame->height(), std::max(screen.height(), frame->minimumSizeHint().height()));
    QTest::mouseClick(scene.listsWindow()->frame()->findChild<QPushButton*>("close"),
                      Qt::LeftButton);
    // Once Close is clicked, the scene no longer holds a window.
    EXPECT_EQ(scene.listsWindow(), nullptr);
    scene.stop();
}

TEST_F(ListsWindowTest, MakeEditRenameCopyAndDeleteAList) {
    Teacher teacher;
    teacher.click("newList");
    teacher.typeName("Week 12: -ight words");
    // "cake" is a word of the built-in lists: it comes with their picture and voice.
    teacher.paste("light\tThe light is on.\nnight\nfright\ncake\n");
    EXPECT_EQ(teacher.lastMessage(), "4 words added from the clipboard.");
    teacher.click("save");
    EXPECT_EQ(teacher.lastMessage(), "The list \"Week 12: -ight words\" was saved.");
    teacher.shoot("lists-saved");

    auto lists = onDisc();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].name, "Week 12: -ight words");
    EXPECT_EQ(lists[0].language, "en");
    TeacherList saved;
    ASSERT_TRUE(loadTeacherList(folder, lists[0].key, saved));
    ASSERT_EQ(saved.words.size(), 4u);
    EXPECT_EQ(saved.words[0].sentence, "The light is on.");
    for (const ListWord& word : saved.words) {
        SCOPED_TRACE(word.word);
        // Every word gets a WAV sound, and a sentence sound exists exactly when there is a
        // sentence, so only word 0 has one.
        EXPECT_EQ(word.wordSound.compare(0, 4, "RIFF"), 0);
        EXPECT_EQ(word.sentenceSound.empty(), word.sentence.empty());
    }
    EXPECT_TRUE(saved.words[0].picture.empty()); // the neutral picture until one is chosen
    // The built-in word takes a 120 by 120 picture, and its saved sound is byte for byte the
    // built-in one.
    EXPECT_EQ(imageOf(saved.words[3].picture).size(), QSize(120, 120));
    EXPECT_EQ(saved.words[3].wordSound, teacher.keeper.builtInSound("cake"));

    // Edit a word and rename the list: the same file, the word's sound made again.
    const std::string oldSound = saved.words[2].wordSound;
    // Row 2 is "fright"; it becomes "bright", so its old sound must not be kept.
    teacher.editCell(2, 1, "bright");
    teacher.typeName("Week 12");
    teacher.click("save");
    // Still a single list after the rename shows the save rewrote the same file instead of adding
    // one.
    lists = onDisc();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].name, "Week 12");
    ASSERT_TRUE(loadTeacherList(folder, lists[0].key, saved));
    EXPECT_EQ(saved.words[2].word, "bright");
    EXPECT_FALSE(saved.words[2].wordSound.empty());
    EXPECT_NE(saved.words[2].wordSound, oldSound);

    // The copy becomes the draft, which is why the deletes below remove the copy and not the
    // original.
    teacher.click("copyList");
    lists = onDisc();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(teacher.window.draft().name, "Week 12 (copy)");

    // Delete asks first; Cancel keeps the list.
    alerts.answer(false);
    teacher.click("deleteList");
    EXPECT_EQ(onDisc().size(), 2u);
    teacher.click("deleteList");
    ASSERT_EQ(onDisc().size(), 1u);
    EXPECT_EQ(onDisc()[0].name, "Week 12");
    ASSERT_EQ(alerts.boxes().size(), 2u);
    EXPECT_NE(alerts.boxes()[1].text.find("\"Week 12 (copy)\""), std::string::npos);
    EXPECT_EQ(teacher.lastMessage(), "The list \"Week 12 (copy)\" was deleted.");
}

TEST_F(ListsWindowTest, ImportTakesGoodWordsAndNamesTheLineAndCharacterOfEveryBadOne) {
    // i / 26 and i % 26 give two letters, so i = 27 makes "wordbb". The 51 words are all different
    // and contain letters only, which leaves the 51st as the only word refused.
    std::string fiftyOne;
    for (int i = 0; i < 51; ++i)
        fiftyOne += std::string("word") + char('a' + i / 26) + char('a' + i % 26) + "\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> words;    // Latin-1, as the list holds them (the first ones)
        size_t count;                      // how many words the list then holds
        std::vector<std::string> problems; // a part of each problem said, UTF-8
    };
    const Case cases[] = {
        {"UTF-8 with a byte order mark and CR LF",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\tUn caf\xC3\xA9.\r\ncat\r\n",
         {"caf\xE9", "cat"},
         2,
         {}},
        {"Latin-1", "gar\xE7on\n\nna\xEFve\n", {"gar\xE7on", "na\xEFve"}, 2, {}},
        {"apostrophes, hyphens and single spaces",
         "don\xE2\x80\x99t\nice cream\nx-ray\n",
         {"don't", "ice cream", "x-ray"},
         3,
         {}},
        {"a digit", "cat\nr2d2\n", {"cat"}, 1, {"Line 2: \"r2d2\" holds the character \"2\""}},
        {"a letter Latin-1 lacks",
         "\xC5\x82\xC3\xB3\x64\xC5\xBA\n",
         {},
         0,
         {"Line 1: the character \"\xC5\x82\" is not a letter"}},
        {"two spaces", "ice  cream\n", {}, 0, {"Line 1: \"ice  cream\" has two spaces together."}},
        {"too long", std::string(33, 'a') + "\n", {}, 0, {"is longer than 32 letters"}},
        {"a duplicate in any case",
         "cat\nCat\n",
         {"cat"},
         1,
         {"Line 2: \"Cat\" is in the list already."}},
        {"more than fifty", fiftyOne, {"wordaa"}, 50, {"Line 51: a list holds at most 50 words"}},
    };
    // One window serves every case, so each case begins with a new list.
    Teacher teacher;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        teacher.click("newList"); // the last case's words are left unsaved (OK to the question)
        // write returns the file's path, which becomes the dialog's answer.
        fileAnswer = files.write("words.txt", c.bytes);
        // Only the messages this import adds are compared, not those of earlier cases.
        const size_t before = teacher.messages().size();
        teacher.click("import");
        const std::vector<std::string> all = teacher.messages();
        const std::vector<std::string> said(all.begin() + long(before), all.end());
        const auto& words = teacher.window.draft().words;
        ASSERT_EQ(words.size(), c.count);
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(words[i].word, c.words[i]);
        // Exactly one summary line is expected, plus one line per problem and nothing else.
        ASSERT_EQ(said.size(), 1 + c.problems.size()) << ::testing::PrintToString(said);
        // The summary uses "word" only for a count of 1, so a count of 0 reads "0 words".
        EXPECT_EQ(said[0], std::to_string(c.count) + (c.count == 1 ? " word" : " words") +
                               " added from \"words.txt\".");
        for (size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_NE(said[1 + i].find(c.problems[i]), std::string::npos) << said[1 + i];
    }
    teacher.shoot("lists-import-problems");
    EXPECT_EQ(teacher.window.draft().words.size(), 50u);
    EXPECT_EQ(teacher.get<QTableWidget>("words")->rowCount(), 50);
    // Once the list holds 50 words, adding another is refused at the button.
    EXPECT_FALSE(teacher.get<QPushButton>("addWord")->isEnabled());

    // What cannot be read as text is said and adds nothing; the export reads back the same.
    teacher.click("newList");
    // A named pipe, not a regular file, serves as a path that the import cannot read as text.
    const std::string fifo = files / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    fileAnswer = fifo;
    teacher.click("import");
    EXPECT_NE(teacher.lastMessage().find("\"fifo.txt\" could not be read"), std::string::npos);
    // The Latin-1 words held in the draft are written back as UTF-8, with a tab before each
    // sentence, matching the pasted text exactly.
    teacher.paste("caf\xC3\xA9\tUn caf\xC3\xA9 chaud.\nx-ray\n");
    EXPECT_EQ(teacher.keeper.text(teacher.window.draft().words),
              "caf\xC3\xA9\tUn caf\xC3\xA9 chaud.\nx-ray\n");
}

TEST_F(ListsWindowTest, PicturesAreFoundByNameTakenFromAFileOrLeftOut) {
    Teacher teacher;
    teacher.click("newList");
    teacher.typeName("Espace");
    // setCurrentIndex does not emit activated, so the test emits it itself to reach the window's
    // handler. Index 1 gives "fr".
    teacher.get<QComboBox>("language")->setCurrentIndex(1);
    emit teacher.get<QComboBox>("language")->activated(1);
    EXPECT_EQ(teacher.window.draft().language, "fr");
    teacher.paste("fus\xC3\xA9"
                  "e\nlune\nastre\n");

    // Found by its French name, drawn in the round frame.
    teacher.selectWord(0);
    teacher.get<QLineEdit>("findPicture")
        ->setText(QString::fromUtf8("fus\xC3\xA9"
                                    "e"));
    teacher.click("searchPictures");
    auto* found = teacher.get<QListWidget>("pictures");
    ASSERT_GT(found->count(), 0);
    // The code stored in UserRole decides which picture is used; the visible name doubles as the
    // tooltip.
    EXPECT_EQ(found->item(0)->data(Qt::UserRole).toString(), "1F680"); // the rocket first
    EXPECT_EQ(found->item(0)->text(), found->item(0)->toolTip());      // named under it
    EXPECT_FALSE(found->item(0)->text().isEmpty());
    teacher.click("usePicture");
    const QImage rocket = imageOf(teacher.window.draft().words[0].picture);
    ASSERT_EQ(rocket.size(), QSize(120, 120));
    // The corner lies outside the round frame and stays white. The centre differs from a point
    // near the frame's edge, so something is drawn over the background.
    EXPECT_EQ(rocket.pixel(1, 1), qRgb(255, 255, 255));   // outside the disc
    EXPECT_NE(rocket.pixel(60, 60), rocket.pixel(8, 60)); // the emoji over the pastel

    // A picture file of the teacher's own, scaled into the frame.
    QImage own(300, 200, QImage::Format_RGB32);
    own.fill(qRgb(200, 0, 0));
    own.save(QString::fromStdString(files / "moon.png"));
    teacher.selectWord(1);
    fileAnswer = files / "moon.png";
    teacher.click("pictureFile");
    const QImage moon = imageOf(teacher.window.draft().words[1].picture);
    // The 300 by 200 file is fitted into 120 by 120: its red reaches the centre, and the corner
    // stays outside the frame.
    ASSERT_EQ(moon.size(), QSize(120, 120));
    EXPECT_EQ(moon.pixel(60, 60), qRgb(200, 0, 0));
    EXPECT_EQ(moon.pixel(1, 1), qRgb(255, 255, 255));

    // Refused with a message: a file that is no picture, and one over 20 MB.
    struct Case {
        std::string path;
        const char* said;
    };
    files.write("notes.png", "these are words, not a picture");
    const std::string huge = files / "huge.png";
    fs::copy_file(files / "moon.png", huge);
    // 21 << 20 is 22020096 bytes, 21 MB, just past the 20 MB limit; the resize pads the copied
    // picture with zero bytes.
    fs::resize_file(huge, 21 << 20);
    // Each refusal must leave word 1's earlier red picture in place.
    for (const Case& c : {Case{files / "notes.png", "\"notes.png\" is not a picture"},
                          Case{huge, "\"huge.png\" is larger than 20 MB"}}) {
        SCOPED_TRACE(c.path);
        fileAnswer = c.path;
        teacher.click("pictureFile");
        EXPECT_NE(teacher.lastMessage().find(c.said), std::string::npos) << teacher.lastMessage();
        EXPECT_EQ(imageOf(teacher.window.draft().words[1].picture).pixel(60, 60), qRgb(200, 0, 0));
    }
    teacher.shoot("lists-pictures");
    teacher.selectWord(1);
    teacher.click("noPicture");
    EXPECT_TRUE(teacher.window.draft().words[1].picture.empty());

    teacher.click("save");
    ASSERT_EQ(onDisc().size(), 1u);
    TeacherList saved;
    ASSERT_TRUE(loadTeacherList(folder, onDisc()[0].key, saved));
    // The saved picture is the same bytes as the draft's, so nothing is drawn again on save.
    EXPECT_EQ(saved.words[0].picture, teacher.window.draft().words[0].picture);
    EXPECT_EQ(saved.words[0].wordSound.compare(0, 4, "RIFF"), 0);
}

TEST_F(ListsWindowTest, TheSecondOfTwoTeachersIsToldAndKeepsTheirListAsANewOne) {
    Teacher first;
    first.click("newList");
    first.typeName("Shared");
    first.paste("light\nnight\n");
    first.click("save");
    // Opened after the first save, so its list shows "Shared" for row 0.
    Teacher second; // opened after the first saved
    second.chooseList(0);
    // The first teacher saves again, which leaves the second one's open copy out of date.
    first.editCell(0, 1, "sight");
    first.click("save");
    second.editCell(1, 1, "might");
    second.click("save");
    // The second save is warned about and lands under a new name, while "Shared" keeps the first
    // teacher's edit.
    ASSERT_FALSE(alerts.boxes().empty());
    EXPECT_NE(alerts.boxes().back().text.find("Someone else saved the list \"Shared\""),
              std::string::npos);
    const auto lists = onDisc();
    ASSERT_EQ(lists.size(), 2u);
    TeacherList theirs, mine;
    for (const TeacherListEntry& entry : lists)
        ASSERT_TRUE(loadTeacherList(folder, entry.key, entry.name == "Shared" ? theirs : mine));
    EXPECT_EQ(mine.name, "Shared (mine)");
    EXPECT_EQ(theirs.words[0].word, "sight");
    EXPECT_EQ(theirs.words[1].word, "night");
    EXPECT_EQ(mine.words[0].word, "light");
    EXPECT_EQ(mine.words[1].word, "might");
}

TEST_F(ListsWindowTest, ADamagedListFileIsNamedAndTheOthersStillShow) {
    TeacherList good;
    good.name = "Good";
    good.language = "en";
    good.words.push_back({"cat", "", "", "", ""});
    ASSERT_EQ(saveTeacherList(folder, good), ListSaved::Saved);
    // Written straight into the data folder beside the good list, in the list format but with
    // content that does not load.
    data.write("0bad.vtlist", "VT List 1\nC\t999\t0000000000000000\nN\tBad\n");
    Teacher teacher;
    EXPECT_TRUE(anyHolds(teacher.messages(), "\"0bad.vtlist\" is damaged"));
    // The damaged file is named in a message and left out, so only the good list shows.
    EXPECT_EQ(teacher.get<QListWidget>("lists")->count(), 1);
    teacher.chooseList(0);
    EXPECT_EQ(teacher.window.draft().name, "Good");
}

TEST_F(ListsWindowTest, AVoiceThatCannotBeLoadedIsSaidAndTheListIsSavedWithoutSound) {
    // German is pointed at a library that cannot be loaded, and reset right after the save so
    // later tests get the usual voice.
    platform::setSpeechLibraryForTesting("de", "libvt-no-such-voice.so.9");
    Teacher teacher;
    teacher.click("newList");
    teacher.typeName("Tiere");
    teacher.get<QComboBox>("language")->setCurrentIndex(2);
    emit teacher.get<QComboBox>("language")->activated(2);
    teacher.paste("Hund\nKatze\n");
    teacher.click("save");
    platform::setSpeechLibraryForTesting("de", "");
    EXPECT_TRUE(anyHolds(teacher.messages(), "The German voice could not be loaded"));
    ASSERT_EQ(onDisc().size(), 1u);
    TeacherList saved;
    ASSERT_TRUE(loadTeacherList(folder, onDisc()[0].key, saved));
    EXPECT_EQ(saved.words.size(), 2u);
    // The words are still saved, only without sounds.
    EXPECT_TRUE(saved.words[0].wordSound.empty());
}

TEST_F(ListsWindowTest, OneWordIsOneWordInTheListsAndTheMessages) {
    // Every export is written to the same file in the files folder.
    platform::setSaveDialogHook(
        [this](const std::string&, const std::string&, bool) { return files / "out.txt"; });
    const struct {
        const char* words;
        const char* count;
    } cases[] = {{"comet\n", "1 word"}, {"comet\norbit\n", "2 words"}};
    Teacher teacher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        teacher.click("newList");
        // The count text doubles as the list's name, which the row text checked below repeats.
        teacher.typeName(c.count);
        teacher.paste(c.words);
        EXPECT_EQ(teacher.lastMessage(), std::string(c.count) + " added from the clipboard.");
        teacher.click("save");
        auto* lists = teacher.get<QListWidget>("lists");
        ASSERT_NE(lists->currentItem(), nullptr);
        // A list row shows the name, a line break, four spaces, then the word count and the
        // language.
        EXPECT_EQ(lists->currentItem()->text().toStdString(),
                  std::string(c.count) + "\n    " + c.count + ", English");
        teacher.click("export");
        EXPECT_EQ(teacher.lastMessage(),
                  std::string(c.count) + " exported to \"" + (files / "out.txt") + "\".");
    }
}
