#include "scenes/ClassListsScene.h"

#include "framework/SceneManager.h"
#include "players/Settings.h"
#include "scenes/ResourceNames.h"
#include "shell/Messenger.h"
#include "shell/WaitCursor.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The panel stands over the middle of the map; its rows and scroll buttons where the sign-in
// panel has them, so the two scroll alike under the same hand.
constexpr BoxRecord kPanel = {320, 250, 240, 168, -1};
constexpr TextRecord kTitle = {"Class lists", 280, 0, 260, 178, -2};
// Row i sits one line of the small font below row i - 1.
constexpr BoxRecord kFirstRow = {236, 24, 264, 225, -2};
constexpr SpriteRecord kScrollUp = {"Scroll Up", 506, 226, -3};
constexpr SpriteRecord kScrollDown = {"Scroll Down", 506, 357, -3};

// The lists a child can take, newest first: those with words.
std::vector<TeacherListEntry> listsToTake() {
    FileSpec folder;
    if (!folder.setFromPath(gSettings.dataPath().text()) || !folder.isFolder())
        return {};
    std::vector<TeacherListEntry> lists = listTeacherLists(folder);
    lists.erase(std::remove_if(lists.begin(), lists.end(),
                               [](const TeacherListEntry& list) { return list.wordCount <= 0; }),
                lists.end());
    return lists;
}

} // namespace

ClassListsScene::~ClassListsScene() {
    stop();
}

bool ClassListsScene::anyListToTake() {
    return !listsToTake().empty();
}

// ---- Life cycle

void ClassListsScene::start() {
    makeImageSprite(panel_, kPanel);
    panel_.eraseAll();
    panel_.frameAll(0x000000);
    panel_.invalidate();
    makeTextSprite(title_, gSceneManager.largeFont(), kTitle);
    title_.setCentered();
    const CharacterSet& small = gSceneManager.smallFont();
    for (int32_t i = 0; i < kRowCount; ++i) {
        BoxRecord row = kFirstRow;
        row.y = int16_t(kFirstRow.y + i * small.height());
        makeTextSprite(rows_[size_t(i)], small, row);
    }
    loadButton(scrollUp_, resources::signInFolder, kScrollUp);
    loadButton(scrollDown_, resources::signInFolder, kScrollDown);
    {
        WaitCursor wait;
        lists_ = listsToTake();
    }
    topRow_ = 0;
    chosen_ = -1;
    reported_ = false;
    running_ = true;
    scrollBy(0);
}

void ClassListsScene::stop() {
    running_ = false;
    std::vector<TeacherListEntry>().swap(lists_);
    topRow_ = 0;
    scrollDown_.unload();
    scrollUp_.unload();
    for (TextSprite& row : rows_)
        row.clear();
    title_.clear();
    panel_.disposeImage();
}

const TeacherListEntry* ClassListsScene::chosen() const {
    return chosen_ >= 0 && chosen_ < int32_t(lists_.size()) ? &lists_[size_t(chosen_)] : nullptr;
}

// ---- The list

void ClassListsScene::showRows() {
    for (int32_t i = 0; i < kRowCount; ++i) {
        TextSprite& row = rows_[size_t(i)];
        const size_t at = size_t(topRow_ + i);
        if (at < lists_.size())
            row.setText(lists_[at].name.c_str());
        else
            row.clearText();
    }
}

// Two clicks can be queued before the first is handled, so the list is kept in range here
// rather than by the buttons' enabling alone.
void ClassListsScene::scrollBy(int32_t rows) {
    const int32_t count = int32_t(lists_.size());
    topRow_ = std::clamp(topRow_ + rows, 0, std::max(count - kRowCount, 0));
    showRows();
    scrollUp_.setEnabled(topRow_ > 0);
    scrollDown_.setEnabled(topRow_ + kRowCount < count);
}

// The row holding a list under the point, or -1; where two rows overlap, the lower one.
int32_t ClassListsScene::rowAt(int32_t x, int32_t y) const {
    int32_t hit = -1;
    for (int32_t i = 0; i < kRowCount && topRow_ + i < int32_t(lists_.size()); ++i)
        if (rows_[size_t(i)].hitTest(x, y))
            hit = i;
    return hit;
}

bool ClassListsScene::onPanel(int32_t x, int32_t y) const {
    return x >= panel_.x() && x < panel_.x() + panel_.width() && y >= panel_.y() &&
           y < panel_.y() + panel_.height();
}

void ClassListsScene::report(int32_t chosen) {
    if (reported_)
        return;
    reported_ = true;
    chosen_ = chosen;
    gMessenger.postSceneRequest(this, chosen >= 0 ? 1 : 0);
}

// ---- Events

void ClassListsScene::mouseDown(int32_t x, int32_t y) {
    if (!running_)
        return;
    toButtons(&EventHandler::mouseDown, x, y);
    const int32_t i = rowAt(x, y);
    if (i >= 0) {
        gSceneManager.playButtonClick();
        report(topRow_ + i);
    } else if (!onPanel(x, y)) {
        report(-1);
    }
}

void ClassListsScene::mouseUp(int32_t x, int32_t y) {
    toButtons(&EventHandler::mouseUp, x, y);
}

void ClassListsScene::mouseMove(int32_t x, int32_t y) {
    toButtons(&EventHandler::mouseMove, x, y);
}

void ClassListsScene::mouseDrag(int32_t x, int32_t y) {
    toButtons(&EventHandler::mouseDrag, x, y);
}

void ClassListsScene::toButtons(MouseEvent event, int32_t x, int32_t y) {
    if (!running_)
        return;
    for (ButtonSprite* button : {&scrollUp_, &scrollDown_})
        (button->*event)(x, y);
}

void ClassListsScene::mouseWheel(int32_t x, int32_t y, int32_t notches) {
    if (running_ && onPanel(x, y))
        scrollBy(notches);
}

void ClassListsScene::buttonDown(Sender sender) {
    if (sender == &scrollUp_ || sender == &scrollDown_)
        gSceneManager.playButtonClick();
}

void ClassListsScene::buttonClicked(Sender sender) {
    if (sender == &scrollUp_)
        scrollBy(-1);
    else if (sender == &scrollDown_)
        scrollBy(1);
}
