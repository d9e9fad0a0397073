#pragma once
// A player: a child known by name, with the place reached in the course and the assessment
// results, mirrored by one file in the data folder (layout in PlayerFiles.h). `currentPlayer` is
// the signed-in player; the options scene and the report use short-lived records of their own.
// The reserved name "Teacher" (any letter case) has no file. Who is the teacher follows from the
// name a record is opened with, which the sign-in gives only after the password check, never from
// a name stored in a file: a file storing "teacher" is an ordinary child's.
//
// A damaged file never ends the program: values out of range are kept as read (the record never
// saves a guess over them) and only the map shows the nearest state it can draw; `isDamaged`
// says the file was damaged, and `warnIfNotKept` tells it once at sign-in.
//
// Every change that matters is followed by `save` at once; nothing is saved at exit.

#include "foundation/FileSpec.h"
#include "foundation/String.h"
#include "players/Answers.h"
#include "players/KeptTests.h"

#include <cstdint>
#include <vector>

// The four-character activity codes: the six activities of a lesson in lesson order, the
// finished course, and an assessment result.
namespace ActivityCode {
inline constexpr uint32_t PATN = fourCharCode("PATN");
inline constexpr uint32_t KARA = fourCharCode("KARA");
inline constexpr uint32_t RECY = fourCharCode("RECY");
inline constexpr uint32_t POPW = fourCharCode("POPW");
inline constexpr uint32_t WRIT = fourCharCode("WRIT");
inline constexpr uint32_t READ = fourCharCode("READ");
inline constexpr uint32_t DONE = fourCharCode("DONE");
inline constexpr uint32_t TEST = fourCharCode("TEST");
} // namespace ActivityCode

// Word lists as chosen and recorded: 0 to 19 a lesson's list, and the two tests.
constexpr int32_t kPreTestList = -1;
constexpr int32_t kPostTestList = -2;

// The lessons of the course, 0 to kCourseLessonCount - 1; -1 is the completed course.
constexpr int32_t kCourseLessonCount = 20;
constexpr int32_t kCourseComplete = -1;

// What `open` found and made, for callers that must tell the child or the teacher.
enum class PlayerOpened {
    Existing,   // a child's existing file was read, or the teacher signed in
    Created,    // a new child, whose first record is in a new player file
    NotKept,    // a new child whose file could not be made: the record lives in memory only
    Unreadable, // an existing file that could not be read: it is never saved over
};

constexpr bool isNewPlayer(PlayerOpened opened) {
    return opened == PlayerOpened::Created || opened == PlayerOpened::NotKept;
}

struct TestResult {
    uint32_t activity = 0;
    uint32_t finishedAt = 0; // packed local date and time
    int32_t list = 0;
    int32_t correct = 0;
    int32_t attempted = 0;
    int32_t elapsedMs = 0;
};

class Player {
  public:
    Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // ---- Signing in and out
    // Makes this record the named player. The name is cut to the 32 characters its file keeps;
    // a stored name replaces the given one, so its letter case wins. `fileName`, a player file
    // of the data folder as the list found it, is the file opened (the row a child picked), so a
    // file whose stored name does not match its file name opens itself; when it has gone, the
    // name decides as without it. A record opened from a file is never the teacher.
    PlayerOpened open(const char* name, const char* fileName = nullptr);
    // Shows one Warning box naming the player when `opened` means results will not be kept
    // (NotKept), the existing file could not be read (Unreadable), or the file read was damaged;
    // nothing otherwise.
    void warnIfNotKept(PlayerOpened opened) const;
    // Makes this record the named player as `open` does, but never makes or changes a file: a
    // player without a file (gone meanwhile, or never made) gets a new player's values under the
    // given name. True when a stored record was read (or the name is the teacher's). A player
    // file that stores or is named after the reserved name is read as a child's.
    bool openForReading(const char* name);
    void close(); // save, then forget the file and reset
    // Writes the record when the file exists and something changed; false when a change could
    // not be written (it stays in memory and goes with the next save). A failure shows a
    // Warning box naming the player, once until another result is added. The teacher has no
    // file: the teacher's results live in memory only, and saving them is no failure.
    bool save();
    // Deletes the file, and then the answers and kept-tests files beside it, and forgets them; the
    // fields stay until close. False when a file (or whatever now has its name) is still there.
    bool remove();
    bool isTeacher() const;
    bool isSignedIn() const;
    // The file read held values out of range, a result count that does not match its length, or
    // more results than any player file holds (kMostResults; only the first are read).
    bool isDamaged() const { return damaged_; }

    // ---- Progress
    void addResult(uint32_t activity, uint32_t finishedAt, int32_t list, int32_t correct,
                   int32_t attempted, int32_t elapsedMs);
    const String& name() const { return name_; }
    int32_t score() const { return score_; }
    int32_t lesson() const { return lesson_; } // -1: the course is complete
    uint32_t activity() const { return activity_; }
    int32_t chosenList() const { return chosenList_; }
    void setChosenList(int32_t list) { chosenList_ = list; }
    const std::vector<TestResult>& results() const { return results_; }
    bool isDirty() const { return dirty_; }

    static const char* activityName(uint32_t code);

    // ---- Answers (Answers.cpp)
    // The answers of a finished test; `save` adds them to the answers file. The teacher's stay
    // in memory only, like the teacher's results.
    void addAnswers(const std::vector<Answer>& answers);
    // Every answer added since the player was opened, saved or not.
    const std::vector<Answer>& answers() const { return answers_; }
    // Designates this player's answers file (existing or not) in `file`: the one named after the
    // player file that was opened, in exactly its letter case, so "Anna.vtp" and a twin
    // "anna.vtp" never share one. False for a player without a file.
    bool answersFile(FileSpec& file) const;

    // ---- Kept tests (KeptTests.cpp): tests on a teacher's list, retests, practice rounds
    // Adds `test` to the kept-tests file at once (and any an earlier call could not write), after
    // writing it into a pending file beside the player file (PendingResults.h). A failure shows a
    // Warning box naming the player, once until the next test; the test stays pending and in
    // memory, and the next save of this player, here or by any copy of the program, writes it
    // in. The teacher's stay in memory only. False when not every kept test is in the file.
    bool keepTest(const KeptTest& test);
    // Every kept test of this player, oldest first: the file's, read now, then those pending
    // beside it (PendingResults.h) and those not written yet that it lacks. Damage is read as far
    // as it is whole; `read`, when given, is how the file read.
    std::vector<KeptTest> keptTests(KeptRead* read = nullptr) const;
    // Designates this player's kept-tests file, as answersFile does for the answers.
    bool keptFile(FileSpec& file) const;

    // ---- The player file (PlayerRecord.cpp)
    // Writes the whole record over the existing player file `file`. Results that another copy
    // of the program added to the file since it was read here are kept, ahead of this record's
    // new ones, and become part of this record. False when nothing was written; the old file is
    // then untouched.
    // Results of `pending` (written beside the file before it, see PendingResults.h) that the
    // file lacks are added too.
    bool store(FileSpec& file, const std::vector<TestResult>& pending = {});
    // Makes the new player file `file` holding the record; it never shows empty or half
    // written. False when it could not be made, or something already has the name.
    bool storeNew(FileSpec& file);
    // Reads the record from `file`, with the pending results beside it that it lacks. False,
    // with nothing changed, when it could not be read.
    bool load(FileSpec& file);

    // ---- The report (Report.cpp): the summary line and one line per result. False when not
    // every line reached the file.
    bool writeReport(FileSpec& file) const;

  private:
    void reset();
    bool recordBytes(std::vector<uint8_t>& bytes) const;
    bool recordBytes(const std::vector<TestResult>& results, std::vector<uint8_t>& bytes) const;
    PlayerOpened openOnce(const char* name, const char* fileName);
    PlayerOpened loadExisting();
    bool beginOpen(const char* name, bool fromFile);
    bool findFile(FileSpec& folder);
    bool saveRecord(const std::vector<TestResult>& pending);
    bool saveAnswers(bool tell, const std::vector<Answer>& pending = {});
    void pendUnsaved();
    void settlePending();
    void removeLeftoverAnswers();
    bool fileBeside(const char* name, FileSpec& file) const;
    bool saveKept(bool tell);
    void settleKept(FileSpec& file);

    FileSpec file_;
    String name_;
    bool teacher_ = false;
    bool damaged_ = false;
    int32_t score_ = 0;
    int32_t lesson_ = 0;
    uint32_t activity_ = ActivityCode::PATN;
    std::vector<TestResult> results_;
    int32_t chosenList_ = kPreTestList;
    bool dirty_ = false;
    // How many of the first results are in the file as it was last read or written here; the
    // rest were added since and are what a save brings.
    size_t savedCount_ = 0;
    // The existing file could not be read: what is in memory is not the child's history, and
    // writing it would wipe that out.
    bool unreadable_ = false;
    // The last failed save has been told; the next new result may fail and be told again.
    bool failureTold_ = false;
    // Results written as pending files by this session and not yet in the player file.
    std::vector<TestResult> pended_;
    std::vector<Answer> answers_;
    size_t answersSaved_ = 0; // answers_ before this are in the answers file
    bool answersFailureTold_ = false;
    // Kept tests not in the file yet (all of the teacher's).
    std::vector<KeptTest> keptUnsaved_;
    bool keptFailureTold_ = false;
};

extern Player currentPlayer;
