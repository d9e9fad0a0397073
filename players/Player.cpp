#include "players/Player.h"

#include "foundation/Alerts.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include <new>

Player currentPlayer;

namespace {
constexpr const char* kTeacherName = "Teacher";

// What went wrong with a player file, as a sentence for the warnings below.
const char* reasonFor(FileSpec::Problem problem) {
    switch (problem) {
    case FileSpec::Problem::Missing:
        return "the player file is no longer in the data folder (it may have been deleted on "
               "another computer).";
    case FileSpec::Problem::Folder:
        return "a folder has the player file's name in the data folder.";
    case FileSpec::Problem::NotAFile:
        return "what has the player file's name in the data folder is not an ordinary file.";
    case FileSpec::Problem::Link:
        return "the player file is a symbolic link, and links in the data folder are never "
               "followed.";
    case FileSpec::Problem::NotAllowed:
        return "this account may not read or change the player file. Please check that every "
               "account that uses the data folder may read and write it and its files.";
    case FileSpec::Problem::Busy:
        return "the player file stayed in use by another copy of the program, perhaps on "
               "another computer.";
    case FileSpec::Problem::NoSpace:
        return "the disc is full (or a limit on the size of files was reached).";
    default:
        return "the data folder refused it. Please check that the folder can be written to.";
    }
}
} // namespace

void Player::reset() {
    name_.clear();
    teacher_ = false;
    damaged_ = false;
    score_ = 0;
    lesson_ = 0;
    activity_ = ActivityCode::PATN;
    std::vector<TestResult>().swap(results_);
    chosenList_ = kPreTestList;
    dirty_ = false;
    savedCount_ = 0;
    unreadable_ = false;
    failureTold_ = false;
    std::vector<Answer>().swap(answers_);
    answersSaved_ = 0;
    answersFailureTold_ = false;
    std::vector<KeptTest>().swap(keptUnsaved_);
    keptFailureTold_ = false;
}

// The start of both ways of opening: forget the file, reset, take the name. The file keeps 32
// characters of a name: a longer one must open the player the list shows under those 32, not
// make a second, empty one under the whole name. True for the teacher, who is then complete: no
// file is looked up or made. Only a record opened by the reserved name itself is the teacher;
// one opened from a file is a child whatever name the file stores.
bool Player::beginOpen(const char* name, bool fromFile) {
    file_.setFrom(nullptr);
    reset();
    name_.assign(name ? name : "");
    if (name_.length() > kPlayerNameBytes)
        name_.keep(0, kPlayerNameBytes);
    teacher_ = !fromFile && name_.compareNoCase(kTeacherName) == 0;
    if (!teacher_)
        return false;
    lesson_ = -1;
    activity_ = ActivityCode::DONE;
    return true;
}

// Points the file at this player's existing file in `folder`: the one named after the name, one
// an earlier version named with "!" that stores this name, or else one that stores the name under
// another file name (renamed or copied, or named by an earlier version after the whole of a
// longer name), which the list shows under this name. False, with the file pointing at where the
// player's file would be, when there is none.
bool Player::findFile(FileSpec& folder) {
    file_.setFrom(&folder);
    if (file_.child(fileNameFor(name_.text()).text()))
        return true;
    for (const String& earlier : earlierFileNamesFor(name_.text())) {
        FileSpec found;
        found.setFrom(&folder);
        if (!found.child(earlier.text()))
            continue;
        const String stored = readStoredName(found);
        if (stored.length() == 0 || stored.compareNoCase(name_.text()) == 0) {
            file_.setFrom(&found);
            return true;
        }
    }
    const String storing = fileNameStoring(folder.path().text(), name_);
    FileSpec found;
    if (storing.length() > 0 && designatePlayerFile(folder, storing.text(), found) &&
        found.isFile()) {
        file_.setFrom(&found);
        return true;
    }
    return false;
}

PlayerOpened Player::open(const char* name, const char* fileName) {
    const bool fromFile = fileName != nullptr && *fileName != 0;
    if (beginOpen(name, fromFile))
        return PlayerOpened::Existing;
    FileSpec folder;
    if (!folder.setFromPath(gSettings.dataPath().text()) || !folder.isFolder())
        return PlayerOpened::NotKept; // nowhere to keep the player: the record lives in memory
    // Another copy of the program on this machine making "anna" while this one makes "Anna" must
    // find the other's file, not make a twin beside it.
    const PlayerFolderLock lock(folder.path().text());
    if (fromFile && designatePlayerFile(folder, fileName, file_) && file_.isFile())
        return loadExisting();
    // The reserved name is never made into a child's file.
    if (fromFile && name_.compareNoCase(kTeacherName) == 0) {
        file_.setFrom(nullptr);
        return PlayerOpened::NotKept;
    }
    if (findFile(folder))
        return loadExisting();
    if (storeNew(file_)) {
        // Answers under this name belong to a player deleted by a version that left them behind,
        // not to this new child.
        removeLeftoverAnswers();
        return PlayerOpened::Created;
    }
    // Another copy of the program made this player a moment ago: theirs is the record.
    if (file_.exists())
        return loadExisting();
    file_.setFrom(nullptr);
    return PlayerOpened::NotKept;
}

bool Player::openForReading(const char* name) {
    const bool teacher = beginOpen(name, false);
    FileSpec folder;
    if (!folder.setFromPath(gSettings.dataPath().text()) || !folder.isFolder() ||
        !findFile(folder)) {
        file_.setFrom(nullptr);
        return teacher;
    }
    // The teacher's lists hold children only: a row of the reserved name is a file storing it,
    // and is read (and deleted) as that child's.
    if (teacher) {
        beginOpen(name, true);
        findFile(folder);
    }
    // Whatever holds the name stays designated, so `remove` can tell it was not a player file.
    if (!file_.isFile())
        return false;
    return load(file_);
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
        gAlerts.warning("The player file of \"%s\" could not be read: %s %s can carry on, but "
                        "the results will not be saved.",
                        name_.text(), reasonFor(file_.problem()), name_.text());
    else if (damaged_)
        gAlerts.warning("The player file of \"%s\" is damaged: some of what it holds is out of "
                        "range or missing. %s can carry on; every whole result in it is kept.",
                        name_.text(), name_.text());
}

void Player::close() {
    save();
    file_.setFrom(nullptr);
    reset();
}

bool Player::save() {
    if (isTeacher())
        return true;
    // The answers follow only a result that reached the player file, so an answers file never
    // holds a test its player file lacks; they go with the next save that gets through.
    const bool kept = saveKept(true);
    return saveRecord() && saveAnswers(true) && kept;
}

bool Player::saveRecord() {
    if (!dirty_)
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
            gAlerts.warning(
                "The results of \"%s\" could not be saved: %s", name_.text(),
                reasonFor(file_.exists() ? file_.problem() : FileSpec::Problem::Missing));
    }
    return false;
}

bool Player::remove() {
    FileSpec answers;
    const bool hasAnswers = answersFile(answers);
    FileSpec kept;
    const bool hasKept = keptFile(kept);
    // Only a player file is ever deleted: a folder that took its name stays, and so do the
    // answers and kept tests of a player who stays.
    bool removed = !file_.exists() || (file_.isFile() && file_.remove());
    if (removed && hasAnswers && answers.exists())
        removed = answers.isFile() && answers.remove();
    if (removed && hasKept && kept.exists())
        removed = kept.isFile() && kept.remove();
    file_.setFrom(nullptr);
    return removed;
}

bool Player::isTeacher() const {
    return teacher_;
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
