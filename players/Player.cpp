#include "players/Player.h"

#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include <new>

Player currentPlayer;

namespace {
constexpr const char* kTeacherName = "Teacher";
constexpr uint32_t kPlayerFileType = fourCharCode("VTPL");
constexpr uint32_t kPlayerFileCreator = fourCharCode("VTAP");
} // namespace

void Player::reset() {
    name_.clear();
    score_ = 0;
    lesson_ = 0;
    activity_ = ActivityCode::PATN;
    std::vector<TestResult>().swap(results_);
    chosenList_ = kPreTestList;
    dirty_ = false;
}

// The start of both ways of opening: forget the file, reset, take the name. True for the
// teacher, who is then complete: no file is looked up or made.
bool Player::beginOpen(const char* name) {
    file_.setFrom(nullptr);
    reset();
    name_.assign(name ? name : "");
    if (!isTeacher())
        return false;
    lesson_ = -1;
    activity_ = ActivityCode::DONE;
    return true;
}

PlayerOpened Player::open(const char* name) {
    if (beginOpen(name))
        return PlayerOpened::Existing;
    // Without a data folder there is nowhere to keep the player: the record lives in memory.
    if (!file_.setFromPath(gSettings.dataPath().text()) || !file_.isFolder()) {
        file_.setFrom(nullptr);
        return PlayerOpened::NotKept;
    }
    String fileName = fileNameFor(name_.text());
    if (file_.child(fileName.text())) {
        load(file_);
        return PlayerOpened::Existing;
    }
    if (file_.createFile(kPlayerFileType, kPlayerFileCreator) && store(file_))
        return PlayerOpened::Created;
    return PlayerOpened::NotKept;
}

bool Player::openForReading(const char* name) {
    if (beginOpen(name))
        return true;
    if (!file_.setFromPath(gSettings.dataPath().text()) || !file_.isFolder() ||
        !file_.child(fileNameFor(name_.text()).text())) {
        file_.setFrom(nullptr);
        return false;
    }
    // Whatever holds the name stays designated, so `remove` can tell it was not a player file.
    if (!file_.isFile())
        return false;
    load(file_);
    return true;
}

void Player::close() {
    save();
    file_.setFrom(nullptr);
    reset();
}

bool Player::save() {
    if (!dirty_)
        return true;
    if (!file_.exists() || !store(file_))
        return false;
    dirty_ = false;
    return true;
}

bool Player::remove() {
    // Only a player file is ever deleted: a folder that took its name stays.
    const bool removed = !file_.exists() || (file_.isFile() && file_.remove());
    file_.setFrom(nullptr);
    return removed;
}

bool Player::isTeacher() const {
    return name_.compareNoCase(kTeacherName) == 0;
}

bool Player::isSignedIn() const {
    return isTeacher() || file_.isFile();
}

void Player::addResult(uint32_t activity, uint32_t finishedAt, int32_t list, int32_t correct,
                       int32_t attempted, int32_t elapsedMs) {
    try {
        results_.push_back({activity, finishedAt, list, correct, attempted, elapsedMs});
    } catch (const std::bad_alloc&) {
        return; // the result is dropped; the record stays as it was
    }
    dirty_ = true;
}

const char* Player::activityName(uint32_t code) {
    switch (code) {
    case ActivityCode::PATN:
        return "Patterns";
    case ActivityCode::KARA:
        return "Karaoke";
    case ActivityCode::RECY:
        return "Recycler";
    case ActivityCode::POPW:
        return "Pop a Word";
    case ActivityCode::WRIT:
        return "Write Story";
    case ActivityCode::READ:
        return "Read Story";
    case ActivityCode::DONE:
        return "Complete";
    case ActivityCode::TEST:
        return "Assessment";
    default:
        return "Unknown";
    }
}
