#include "scenes/SignInScene.h"

#include "foundation/Alerts.h"
#include "foundation/LooksLike.h"
#include "framework/SceneManager.h"
#include "media/ImageSet.h"
#include "platform/boxes/MessageBox.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/TeacherPassword.h"
#include "scenes/ResourceNames.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"
#include "shell/WaitCursor.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr const char* kFolder = resources::signInFolder;
constexpr const char* kPanel = "Sign In";
constexpr int32_t kPanelX = 193, kPanelY = 130, kPanelLayer = -1;
constexpr BoxRecord kEntry = {265, 28, 270, 166, -2};
// Row i sits one line of the small font below row i - 1.
constexpr BoxRecord kFirstRow = {240, 24, 264, 225, -2};
constexpr SpriteRecord kScrollUp = {"Scroll Up", 506, 226, -3};
constexpr SpriteRecord kScrollDown = {"Scroll Down", 506, 357, -3};
constexpr SpriteRecord kGoButton = {"Go Button", 530, 398, -3};

constexpr uint8_t kReturn = 0x0D;

// Printable ASCII and the Latin-1 letters and signs.
bool isPrintable(uint8_t c) {
    return (c >= 0x20 && c <= 0x7E) || c >= 0xA0;
}

// Whether the first `n` characters of `name` equal `typed`, letters compared without regard to
// case; a name shorter than `n` never does.
bool beginsWith(const String& name, const String& typed) {
    if (name.length() < typed.length())
        return false;
    String head;
    head.assignPart(name.text(), 0, typed.length());
    return head.compareNoCase(typed.text()) == 0;
}

} // namespace

SignInScene::~SignInScene() {
    stop();
}

// ---- Life cycle

void SignInScene::start() {
    loadPanel();
    const CharacterSet& large = gSceneManager.largeFont();
    const CharacterSet& small = gSceneManager.smallFont();
    makeTextSprite(entry_, large, kEntry);
    for (int32_t i = 0; i < kRowCount; ++i) {
        BoxRecord row = kFirstRow;
        row.y = int16_t(kFirstRow.y + i * small.height());
        makeTextSprite(rows_[size_t(i)], small, row);
    }
    loadButton(scrollUp_, kFolder, kScrollUp);
    loadButton(scrollDown_, kFolder, kScrollDown);
    loadButton(goButton_, kFolder, kGoButton);
    {
        WaitCursor wait;
        bool read = true;
        std::vector<PlayerEntry> entries = listPlayerEntries(true, &read);
        // A folder that cannot be reached is said, never shown as a class with nobody in it.
        if (!read)
            warnPlayerListUnread();
        names_.clear();
        files_.clear();
        rowTexts_.clear();
        for (PlayerEntry& entry : entries) {
            names_.push_back(nameForDisplay(entry.name));
            files_.push_back(std::move(entry.fileName));
            rowTexts_.push_back(std::move(entry.shown));
        }
    }
    pickedRow_ = -1;
    nameCount_ = int32_t(names_.size());
    visibleRows_ = std::min(nameCount_, kRowCount);
    topRow_ = 0;
    signedIn_ = false;
    showRows();
    updateScrollButtons();
    updateGoButton();
}

void SignInScene::stop() {
    std::vector<String>().swap(names_);
    std::vector<String>().swap(files_);
    std::vector<String>().swap(rowTexts_);
    pickedRow_ = -1;
    nameCount_ = 0;
    visibleRows_ = 0;
    topRow_ = 0;
    goButton_.unload();
    scrollDown_.unload();
    scrollUp_.unload();
    for (TextSprite& row : rows_)
        row.clear();
    entry_.clear();
    panel_.disposeImage();
}

// The panel picture at its own size; only its first image is used.
void SignInScene::loadPanel() {
    ImageSet picture;
    loadImageSet(picture, kFolder, kPanel);
    picture.select(0);
    makeImageSprite(panel_, picture.width(), picture.height(), kPanelX, kPanelY, kPanelLayer);
    panel_.drawImageSet(picture);
    panel_.invalidate();
}

// ---- The list

void SignInScene::showRows() {
    for (int32_t i = 0; i < kRowCount; ++i) {
        TextSprite& row = rows_[size_t(i)];
        if (i < visibleRows_)
            row.setText(rowTexts_[size_t(topRow_ + i)].text());
        else
            row.clearText();
    }
}

void SignInScene::updateScrollButtons() {
    scrollUp_.setEnabled(topRow_ > 0);
    scrollDown_.setEnabled(topRow_ + kRowCount < nameCount_);
}

// Two clicks can be queued before the first is handled, so the list is kept in range here
// rather than by the buttons' enabling alone.
void SignInScene::scrollBy(int32_t rows) {
    const int32_t lastTop = std::max(nameCount_ - kRowCount, 0);
    topRow_ = std::clamp(topRow_ + rows, 0, lastTop);
    showRows();
    updateScrollButtons();
}

// The row in use under the point, or -1. Rows are a line of the font apart and may be taller
// than that: where two overlap, the lower one is the line under the point.
int32_t SignInScene::rowAt(int32_t x, int32_t y) const {
    int32_t hit = -1;
    for (int32_t i = 0; i < visibleRows_; ++i)
        if (rows_[size_t(i)].hitTest(x, y))
            hit = i;
    return hit;
}

// ---- The name

// A name ending in a space is taken only as it stands in the list: an earlier version made such
// players, and they must still be able to sign in.
bool SignInScene::nameCanSignIn() const {
    const String& name = entry_.text();
    if (name.length() == 0)
        return false;
    return name.charAt(name.length() - 1) != ' ' ||
           std::any_of(names_.begin(), names_.end(), [&](const String& listed) {
               return listed.compareNoCase(name.text()) == 0;
           });
}

void SignInScene::updateGoButton() {
    goButton_.setEnabled(nameCanSignIn());
}

// Whether a printable key may go into the entry: the name it makes must not begin with a space,
// must fit in a player record, and must fit inside the entry with the caret after it.
bool SignInScene::accepts(uint8_t c) const {
    const int32_t at = entry_.caret();
    if (c == ' ' && at == 0)
        return false;
    const CharacterSet& font = gSceneManager.largeFont();
    if (c >= 0xA0 && !font.shows(char(c)))
        return false;
    String name = entry_.text();
    name.erase(at, entry_.selectionLength());
    name.insertChar(at, char(c));
    if (name.length() > kPlayerNameBytes)
        return false;
    return font.textWidth(name) + 2 * font.spacing() <= kEntry.width;
}

// When the typed beginning fits exactly one known name, the entry takes that name as stored,
// with the part not typed selected, and the list shows it.
void SignInScene::completeName() {
    const String typed = entry_.text();
    int32_t match = -1;
    for (int32_t i = 0; i < nameCount_; ++i) {
        if (!beginsWith(names_[size_t(i)], typed))
            continue;
        if (match >= 0)
            return;
        match = i;
    }
    if (match < 0)
        return;
    const String& name = names_[size_t(match)];
    pickedRow_ = match;
    entry_.setText(name.text());
    entry_.setSelection(typed.length(), name.length() - typed.length());
    if (match < topRow_)
        scrollBy(match - topRow_);
    else if (match >= topRow_ + visibleRows_)
        scrollBy(match - (kRowCount - 1) - topRow_);
}

// The player file of the row the entry names: the row last picked while the entry still holds
// its name exactly, else the only row of that name (letters compared without regard to case).
// Null when no row, several rows or the teacher's row has the name.
const String* SignInScene::fileOfEntry() const {
    const String& typed = entry_.text();
    if (pickedRow_ >= 0 && pickedRow_ < nameCount_ &&
        std::strcmp(names_[size_t(pickedRow_)].text(), typed.text()) == 0)
        return files_[size_t(pickedRow_)].length() > 0 ? &files_[size_t(pickedRow_)] : nullptr;
    const String* found = nullptr;
    for (int32_t i = 0; i < nameCount_; ++i) {
        if (names_[size_t(i)].compareNoCase(typed.text()) != 0)
            continue;
        if (found != nullptr)
            return nullptr;
        found = &files_[size_t(i)];
    }
    return found != nullptr && found->length() > 0 ? found : nullptr;
}

// A name that is new only by its accents, capitals or spaces ("Zoe Lark" for "Zo\xEB Lark": a
// young child cannot type the accent) is most likely a child who is listed already. Each such
// row is asked about; Yes picks it (its name and file), No to all makes the new player. False
// when the panel is gone meanwhile, so nothing more may happen.
bool SignInScene::askWhetherListed(const String*& file) {
    const String typed = entry_.text();
    for (int32_t i = 0; i < nameCount_ && i < int32_t(files_.size()); ++i) {
        const String& listed = names_[size_t(i)];
        if (files_[size_t(i)].length() == 0 || listed.compareNoCase(typed.text()) == 0 ||
            !looksLike(listed.text(), typed.text()))
            continue;
        const String name = listed;
        String question;
        question.format("Are you %s?", name.text());
        const bool yes =
            platform::showMessageBox(platform::BoxKind::YesNo, "Question", question.text());
        if (nameCount_ == 0 || i >= nameCount_)
            return false; // stopped while the box was open
        if (yes) {
            pickedRow_ = i;
            entry_.setText(names_[size_t(i)].text());
            file = &files_[size_t(i)];
            return true;
        }
    }
    return true;
}

void SignInScene::signIn() {
    // A Go clicked twice before the first click is handled, or a name edited while the click was
    // on its way, must not sign in twice or sign in a name Go would refuse.
    if (signedIn_ || !nameCanSignIn())
        return;
    const String* file = fileOfEntry();
    // Once the teacher has a password, nobody signs in as the teacher without it; a wrong one
    // leaves the panel as it was. A row read from a file is a child's, whatever name it stores.
    if (file == nullptr && entry_.text().compareNoCase("Teacher") == 0 && !teacherMayEnter())
        return;
    if (file == nullptr && entry_.text().compareNoCase("Teacher") != 0 && !askWhetherListed(file))
        return;
    signedIn_ = true;
    const PlayerOpened opened =
        currentPlayer.open(entry_.text().text(), file != nullptr ? file->text() : nullptr);
    currentPlayer.warnIfNotKept(opened);
    gMessenger.postSceneRequest(this, isNewPlayer(opened) ? 1 : 0);
}

// ---- Events

void SignInScene::frameTick() {
    entry_.frameTick();
}

// The panel's ticks are the entry's caret.
int32_t SignInScene::quietFrames() const {
    return entry_.quietFrames();
}

void SignInScene::mouseDown(int32_t x, int32_t y) {
    const int32_t i = rowAt(x, y);
    if (i >= 0) {
        pickedRow_ = topRow_ + i;
        entry_.setText(names_[size_t(topRow_ + i)].text());
        updateGoButton();
    }
    entry_.mouseDown(x, y);
    toButtons(&EventHandler::mouseDown, x, y);
}

void SignInScene::mouseUp(int32_t x, int32_t y) {
    toButtons(&EventHandler::mouseUp, x, y);
}

void SignInScene::mouseMove(int32_t x, int32_t y) {
    toButtons(&EventHandler::mouseMove, x, y);
}

void SignInScene::mouseDrag(int32_t x, int32_t y) {
    entry_.mouseDrag(x, y);
    toButtons(&EventHandler::mouseDrag, x, y);
}

void SignInScene::toButtons(MouseEvent event, int32_t x, int32_t y) {
    for (ButtonSprite* button : {&scrollUp_, &scrollDown_, &goButton_})
        (button->*event)(x, y);
}

// The first press of the double click has already copied the row's name.
void SignInScene::doubleClick(int32_t x, int32_t y) {
    if (rowAt(x, y) >= 0)
        goButton_.click();
    entry_.doubleClick(x, y);
}

void SignInScene::mouseWheel(int32_t x, int32_t y, int32_t notches) {
    if (x >= panel_.x() && x < panel_.x() + panel_.width() && y >= panel_.y() &&
        y < panel_.y() + panel_.height())
        scrollBy(notches);
}

void SignInScene::keyTyped(uint8_t c, bool shift, bool control, bool alt) {
    const bool printable = isPrintable(c);
    if (!printable || accepts(c)) {
        gSceneManager.playKeyClick(c);
        entry_.keyTyped(c, shift, control, alt);
        if (printable)
            completeName();
        updateGoButton();
    }
    if (c == kReturn)
        goButton_.click();
}

void SignInScene::buttonDown(Sender sender) {
    if (sender == &scrollUp_ || sender == &scrollDown_ || sender == &goButton_)
        gSceneManager.playButtonClick();
}

void SignInScene::buttonClicked(Sender sender) {
    if (sender == &scrollUp_)
        scrollBy(-1);
    else if (sender == &scrollDown_)
        scrollBy(1);
    else if (sender == &goButton_)
        signIn();
}
