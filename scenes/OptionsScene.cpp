#include "scenes/OptionsScene.h"

#include "foundation/Alerts.h"
#include "foundation/FileSpec.h"
#include "foundation/String.h"
#include "framework/SceneManager.h"
#include "platform/ExportFolder.h"
#include "platform/FileDialogs.h"
#include "platform/PasswordBox.h"
#include "platform/ProgressPdf.h"
#include "platform/ProgressWindow.h"
#include "players/AnswersExport.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Progress.h"
#include "players/Report.h"
#include "players/TeacherPassword.h"
#include "shell/Dispatch.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"
#include "shell/WaitCursor.h"

#include <optional>
#include <string>

namespace {

using platform::ControlRecord;
using platform::DialogRecord;

constexpr DialogRecord kOptionsDialog = {"Player Options", 340, 260};
constexpr DialogRecord kCreateDialog = {"Create Player", 200, 80};

constexpr ControlRecord kDoneButton = {"Done", 258, 228, 70, 20};
constexpr ControlRecord kCreateButton = {"Create", 258, 12, 70, 20};
constexpr ControlRecord kExportButton = {"Export", 258, 44, 70, 20};
constexpr ControlRecord kDeleteButton = {"Delete", 258, 76, 70, 20};
// Below Delete, one button step further down.
constexpr ControlRecord kPasswordButton = {"Password...", 258, 108, 70, 20};
constexpr ControlRecord kAnswersButton = {"Answers...", 258, 140, 70, 20};
constexpr ControlRecord kProgressButton = {"Progress...", 258, 172, 70, 20};
constexpr ControlRecord kListsButton = {"Lists...", 258, 204, 70, 20};
constexpr ControlRecord kPlayerList = {nullptr, 12, 12, 234, 236};
constexpr ControlRecord kOkButton = {"OK", 118, 48, 70, 20};
constexpr ControlRecord kCancelButton = {"Cancel", 36, 48, 70, 20};
constexpr ControlRecord kNameField = {nullptr, 12, 12, 176, 20};

constexpr const char* kReportName = "VT Report.txt";
constexpr const char* kAnswersName = "VT Answers.txt";
constexpr const char* kProgressName = "VT Progress.pdf";
constexpr const char* kPasswordCaption = "Teacher Password";

// Asks for a password; what was typed is wiped when it goes.
struct TypedPassword {
    std::optional<std::string> text;
    explicit TypedPassword(const char* prompt)
        : text(platform::askPassword(kPasswordCaption, prompt)) {}
    ~TypedPassword() {
        if (text)
            text->assign(text->size(), '\0');
    }
};

// A new password, typed twice; an empty one removes the password. Cancel changes nothing.
void askNewPassword() {
    const TypedPassword first(
        "Type the new teacher password, or leave it empty to remove the password.");
    if (!first.text)
        return;
    const TypedPassword second("Type the new teacher password again.");
    if (!second.text)
        return;
    if (*first.text != *second.text)
        gAlerts.warning("The two passwords differ; the password was not changed.");
    else if (!setTeacherPassword(first.text->c_str()))
        gAlerts.warning("The password could not be stored in %s.", teacherPasswordPath().text());
}

// Who a delete would remove, named in the question: one player by name, a few by all their
// names, more by the first few and how many others.
String deleteQuestion(const std::vector<String>& names) {
    constexpr size_t kAllNamedUpTo = 5;
    constexpr size_t kFirstNamed = 4;
    String question;
    if (names.size() == 1) {
        question.format("Are you sure you want to delete this player, %s?", names[0].text());
        return question;
    }
    const size_t named = names.size() <= kAllNamedUpTo ? names.size() : kFirstNamed;
    String who;
    for (size_t i = 0; i < named; ++i) {
        if (i > 0)
            who.append(i + 1 == named && named == names.size() ? " and " : ", ");
        who.append(names[i]);
    }
    if (named < names.size()) {
        String more;
        more.format(" and %zu more", names.size() - named);
        who.append(more);
    }
    question.format("Are you sure you want to delete these %zu players: %s?", names.size(),
                    who.text());
    return question;
}

} // namespace

OptionsScene::OptionsScene() = default;

OptionsScene::~OptionsScene() {
    stop();
}

void OptionsScene::start() {
    optionsDialog_ = std::make_unique<platform::DialogWindow>(kOptionsDialog, commands_);
    optionsDialog_->addButton(DoneButton, kDoneButton, true);
    optionsDialog_->addButton(CreateButton, kCreateButton, false);
    optionsDialog_->addButton(ExportButton, kExportButton, false);
    optionsDialog_->addButton(DeleteButton, kDeleteButton, false);
    optionsDialog_->addButton(PasswordButton, kPasswordButton, false);
    optionsDialog_->addButton(AnswersButton, kAnswersButton, false);
    optionsDialog_->addButton(ProgressButton, kProgressButton, false);
    optionsDialog_->addButton(ListsButton, kListsButton, false);
    optionsDialog_->addListBox(PlayerList, kPlayerList);
    fillPlayerList();
    updateListButtons();
    optionsDialog_->show();
    bringOptionsToFront();
}

void OptionsScene::stop() {
    listsWindow_.reset();
    listsKeeper_.reset();
    progressWindow_.reset();
    createDialog_.reset();
    optionsDialog_.reset();
}

void OptionsScene::Commands::dialogCommand(platform::DialogWindow& dialog, int32_t id) {
    dispatch::deliverGuarded([&] { scene_.handleCommand(dialog, id); });
}

void OptionsScene::handleCommand(const platform::DialogWindow& dialog, int32_t id) {
    const bool fromOptions = &dialog == optionsDialog_.get();
    switch (id) {
    case DoneButton:
        done();
        break;
    case CreateButton:
        openCreateDialog();
        break;
    case ExportButton:
        exportSelected(kReportName, writeReportFor, "report");
        break;
    case AnswersButton:
        exportSelected(kAnswersName, writeAnswersFor, "answers");
        break;
    case ListsButton:
        openLists();
        break;
    case ProgressButton:
        openProgress();
        break;
    case DeleteButton:
        deleteSelected();
        break;
    case PlayerList:
        updateListButtons();
        break;
    case PasswordButton:
        changePassword();
        break;
    case OkButton:
        createPlayer();
        break;
    case CancelButton:
        closeCreateDialog();
        break;
    case platform::kDialogOk:
        if (fromOptions)
            done();
        else
            createPlayer();
        break;
    case platform::kDialogCancel:
        if (fromOptions)
            done();
        else
            closeCreateDialog();
        break;
    default:
        break;
    }
}

void OptionsScene::done() {
    progressWindow_.reset();
    optionsDialog_.reset();
    gMessenger.postSceneRequest(this, 0);
}

void OptionsScene::fillPlayerList() {
    if (!optionsDialog_)
        return;
    WaitCursor wait;
    std::vector<std::string> items;
    for (const String& name : listPlayers(false))
        items.emplace_back(name.text());
    optionsDialog_->setItems(PlayerList, items);
    listCount_ = int32_t(items.size());
}

void OptionsScene::updateListButtons() {
    if (!optionsDialog_)
        return;
    const bool anySelected = optionsDialog_->selectedCount(PlayerList) > 0;
    optionsDialog_->setEnabled(ExportButton, anySelected);
    optionsDialog_->setEnabled(DeleteButton, anySelected);
    optionsDialog_->setEnabled(AnswersButton, anySelected);
    optionsDialog_->setEnabled(ProgressButton, anySelected);
}

// The selected names, in list order.
std::vector<String> OptionsScene::selectedNames() const {
    std::vector<String> names;
    for (int32_t i = 0; optionsDialog_ && i < optionsDialog_->itemCount(PlayerList); ++i) {
        if (optionsDialog_->isSelected(PlayerList, i))
            names.emplace_back(optionsDialog_->itemText(PlayerList, i).c_str());
    }
    return names;
}

void OptionsScene::bringOptionsToFront() {
    if (!optionsDialog_)
        return;
    optionsDialog_->bringToFront();
    optionsDialog_->focus(DoneButton);
}

void OptionsScene::openCreateDialog() {
    if (createDialog_) {
        createDialog_->bringToFront();
        return;
    }
    createDialog_ = std::make_unique<platform::DialogWindow>(kCreateDialog, commands_);
    createDialog_->addButton(OkButton, kOkButton, true);
    createDialog_->addButton(CancelButton, kCancelButton, false);
    createDialog_->addEdit(NameField, kNameField, kPlayerNameBytes);
    createDialog_->show();
    createDialog_->bringToFront();
    createDialog_->focus(NameField);
}

namespace {

// The first character of `typed` that the shared fonts cannot show (a character beyond Latin-1
// first, as `beyondLatin1` tells it), or 0 when every one can be shown.
uint32_t unshowableCharacter(const String& typed, uint32_t beyondLatin1) {
    if (beyondLatin1 != 0)
        return beyondLatin1;
    const CharacterSet& small = gSceneManager.smallFont();
    const CharacterSet& large = gSceneManager.largeFont();
    for (int32_t i = 0; i < typed.length(); ++i) {
        const char c = typed.charAt(i);
        if (!small.shows(c) || !large.shows(c))
            return static_cast<uint8_t>(c);
    }
    return 0;
}

// Says which character a name cannot hold: itself and its code where it can be seen (a letter
// beyond Latin-1, in UTF-8 for the box), its code alone where it cannot (a control character, a
// no-break space).
void warnUnshowable(uint32_t code) {
    String message;
    if (code > 0xFF) {
        String character;
        character.appendUtf8(code);
        message.format("A name cannot hold \"%s\" (U+%04X): the program cannot show that "
                       "character.",
                       character.text(), code);
    } else {
        message.format("A name cannot hold the character U+%04X: the program cannot show it.",
                       code);
    }
    gAlerts.warning("%s", message.text());
}

} // namespace

void OptionsScene::createPlayer() {
    if (!createDialog_)
        return;
    uint32_t beyondLatin1 = 0;
    const String typed(createDialog_->text(NameField, &beyondLatin1).c_str());
    if (typed.length() == 0 && beyondLatin1 == 0) {
        closeCreateDialog();
        return;
    }
    // A name the sign-in panel could never show or type, or one of spaces only (Go would never
    // take it), is refused; spaces before and after a name are left out, and that is said.
    String name = typed;
    name.trim(' ');
    if (const uint32_t unshowable = unshowableCharacter(typed, beyondLatin1)) {
        warnUnshowable(unshowable);
    } else if (name.length() == 0) {
        gAlerts.warning("A name cannot be only spaces.");
    } else {
        Player player;
        const PlayerOpened opened = player.open(name.text());
        name = player.name(); // the stored form when the player existed
        player.close();
        if (opened == PlayerOpened::Created) {
            closeCreateDialog();
            if (name.length() != typed.length())
                gAlerts.warning("The spaces before and after the name were left out: the new "
                                "player is \"%s\".",
                                name.text());
            return;
        }
        // Nothing was made: the dialog stays open for another try.
        if (opened == PlayerOpened::NotKept)
            gAlerts.warning("The player file for %s could not be made.", name.text());
        else
            gAlerts.warning("%s already exists.", name.text());
    }
    if (createDialog_) {
        createDialog_->bringToFront();
        createDialog_->focus(NameField);
    }
}

void OptionsScene::closeCreateDialog() {
    createDialog_.reset();
    fillPlayerList();
    updateListButtons();
    bringOptionsToFront();
}

void OptionsScene::deleteSelected() {
    if (!optionsDialog_)
        return;
    const std::vector<String> names = selectedNames();
    if (!names.empty() && gAlerts.question("%s", deleteQuestion(names).text())) {
        for (const String& name : names) {
            // Read only: a file that has gone meanwhile is not made again just to be deleted.
            Player player;
            player.openForReading(name.text());
            if (!player.remove())
                gAlerts.warning("%s could not be deleted.", name.text());
            player.close();
        }
        fillPlayerList();
        updateListButtons();
    }
    bringOptionsToFront();
}

// Asks where to save a file named like `proposedName` (offering text files when `text`), proposed
// in the folder of the last export (or the documents folder), and has `write` write it there;
// `what` names it in the warning when it could not be written. The folder of a file written is
// remembered for the next export.
void OptionsScene::exportTo(const char* proposedName, bool text,
                            const std::function<bool(FileSpec&)>& write, const char* what) {
    const std::optional<std::string> chosen =
        platform::chooseSaveFileDialog("", platform::proposedExportPath(proposedName), text);
    if (!chosen)
        return;
    bool written = false;
    {
        WaitCursor wait;
        FileSpec file;
        file.setFromPath(chosen->c_str());
        written = write(file);
    }
    if (written)
        platform::rememberExportFolder(*chosen);
    else
        gAlerts.warning("The %s could not be written to %s.", what, chosen->c_str());
}

// Writes a file about the selected players where the teacher chooses.
void OptionsScene::exportSelected(const char* proposedName, ExportWriter write, const char* what) {
    const std::vector<String> names = selectedNames();
    exportTo(
        proposedName, true,
        [&](FileSpec& file) {
            if (!file.exists())
                file.createFile(fourCharCode("TEXT"), fourCharCode("VTAP"));
            return file.isFile() && file.open(true) && write(names, file);
        },
        what);
    bringOptionsToFront();
}

// Opens the progress window for the selected players (anew, when it is open: the selection may
// have changed).
void OptionsScene::openProgress() {
    if (!optionsDialog_)
        return;
    platform::ClassProgress progress;
    {
        WaitCursor wait;
        progress = classProgress(selectedNames());
    }
    progressWindow_.reset();
    progressWindow_ = std::make_unique<platform::ProgressWindow>(
        std::move(progress), [this] { dispatch::deliverGuarded([this] { saveProgressPdf(); }); },
        [this] { dispatch::deliverGuarded([this] { closeProgress(); }); });
    progressWindow_->show();
    progressWindow_->bringToFront();
}

void OptionsScene::saveProgressPdf() {
    if (!progressWindow_)
        return;
    const platform::ClassProgress& progress = progressWindow_->progress();
    exportTo(
        kProgressName, false,
        [&](FileSpec& file) {
            return !file.isFolder() && platform::writeProgressPdf(progress, file.path().text(),
                                                                  platform::reportPaperForSystem());
        },
        "progress report");
    if (progressWindow_)
        progressWindow_->bringToFront();
}

// Opens the lists window, or brings it forward when it is open.
void OptionsScene::openLists() {
    if (!listsWindow_) {
        listsKeeper_ = std::make_unique<TeacherListsKeeper>([this] {
            listsWindow_.reset();
            listsKeeper_.reset();
            bringOptionsToFront();
        });
        listsWindow_ = std::make_unique<platform::ListsWindow>(*listsKeeper_);
        listsWindow_->show();
    }
    listsWindow_->bringToFront();
}

void OptionsScene::closeProgress() {
    progressWindow_.reset();
    bringOptionsToFront();
}

void OptionsScene::changePassword() {
    askNewPassword();
    bringOptionsToFront();
}
