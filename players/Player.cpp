#include "players/Player.h"

#include "foundation/Alerts.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include <new>

Player currentPlayer;

namespace {
constexpr const char* kTeacherName = "Teacher";
} // namespace

void Player::reset() {
    name_.clear();
    score_ = 0;
    lesson_ = 0;
    activity_ = ActivityCode::PATN;
    std::vector<TestResult>().swap(results_);
    chosenList_ = kPreTestList;
    dirty_ = false;
    unreadable_ = false;
    failureTold_ = false;
}

PlayerOpened Player::open(const char* name) {
    file_.setFrom(nullptr);
    reset();
    name_.assign(name ? name : "");
    // The file keeps 32 characters of a name. A longer one must open the player the list shows
    // under those 32, not make a second, empty one under the whole name.
    if (name_.length() > kPlayerNameBytes)
        name_.keep(0, kPlayerNameBytes);
    if (isTeacher()) {
        lesson_ = -1;
        activity_ = ActivityCode::DONE;
        return PlayerOpened::Existing;
    }
    FileSpec folder;
    if (!folder.setFromPath(gSettings.dataPath().text()) || !folder.isFolder())
        return PlayerOpened::NotKept; // nowhere to keep the player: the record lives in memory
    file_.setFrom(&folder);
    if (file_.child(fileNameFor(name_.text()).text()))
        return loadExisting();
    // Earlier versions named the file after the whole of a longer name.
    if (name_.length() == kPlayerNameBytes) {
        const String earlier = fileNameStoring(folder.path().text(), name_);
        FileSpec found;
        found.setFrom(&folder);
        if (earlier.length() > 0 && found.child(earlier.text())) {
            file_.setFrom(&found);
            return loadExisting();
        }
    }
    if (storeNew(file_))
        return PlayerOpened::Created;
    // Another copy of the program made this player a moment ago: theirs is the record.
    if (file_.exists())
        return loadExisting();
    file_.setFrom(nullptr);
    return PlayerOpened::NotKept;
}

PlayerOpened Player::loadExisting() {
    if (load(file_))
        return PlayerOpened::Existing;
    unreadable_ = true;
    return PlayerOpened::Unreadable;
}

void Player::warnIfNotKept(PlayerOpened opened) const {
    if (opened == PlayerOpened::NotKept)
        gAlerts.warning("A player file for \"%s\" could not be made in the data folder, so the "
                        "results of this session will not be kept.",
                        name_.text());
    else if (opened == PlayerOpened::Unreadable)
        gAlerts.warning("The player file of \"%s\" could not be read. It may be in use on another "
                        "computer. %s can carry on, but the results will not be saved.",
                        name_.text(), name_.text());
}

void Player::close() {
    save();
    file_.setFrom(nullptr);
    reset();
}

bool Player::save() {
    if (!dirty_ || isTeacher())
        return true;
    if (!unreadable_ && file_.isFile() && store(file_)) {
        dirty_ = false;
        failureTold_ = false;
        return true;
    }
    if (!failureTold_) {
        failureTold_ = true;
        if (unreadable_)
            gAlerts.warning("The results of \"%s\" were not saved: the player file could not be "
                            "read at sign-in, and saving would have replaced the earlier results.",
                            name_.text());
        else
            gAlerts.warning("The results of \"%s\" could not be saved in the data folder. Please "
                            "check that the folder can be written to.",
                            name_.text());
    }
    return false;
}

void Player::remove() {
    file_.remove();
    file_.setFrom(nullptr);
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
    failureTold_ = false;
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
