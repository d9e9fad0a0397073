#pragma once
// Results on their way into the files beside the player. A finished test is first written as a
// small file of its own beside the player file, by an exclusive create under a random name,
// before the file it goes into is rewritten: ".Anna.vtp.<16 hex digits>.pending" for "Anna.vtp"
// (a name that never ends in ".vtp", so no list shows it). A built-in test's result goes into
// the player file and its answers into the answers file; a kept test (KeptTests.h: a teacher's
// list, a retest, a practice round) goes with its answers into the kept-tests file. Every save
// of that player that brings a new test, on any machine, merges every pending test of its kind
// it finds into those files, and every read of the player shows them; the merges leave out what
// is already there, so a test is never in a file twice. A pending file is removed only once a read
// after a save shows its test in the files it goes into, and no save of them that lost its lock may
// still end (FileSpec::lateSaveMayCome): a machine paused in the middle of a save for longer than
// its lock is waited for can put older content under the file's name when it wakes, and what it
// undoes is then still pending.
//
// The file is 8-bit text, LF ended, and holds one test:
//
//   VT Pending 1
//   R<TAB>activity<TAB>finishedAt<TAB>list<TAB>correct<TAB>attempted<TAB>elapsedMs
//   A<TAB><an answer line as the answers file writes it>     (any number)
//
// or, for a kept test, in place of the "R" line, the test's line as the kept-tests file writes
// it under the letter "K":
//
//   K<TAB>finishedAt<TAB>kind<TAB>listKey<TAB>listName<TAB>correct<TAB>attempted<TAB>elapsedMs
//
// The first "R" or "K" line is the file's test; a reader leaves lines it does not know alone (a
// second test line among them), and a file without a whole test line, with a damaged answer
// line, or cut short, holds nothing. Nothing removes such a file but the removal of its player:
// an earlier version, which knows only "R", leaves a kept test's pending file to this one.

#include "foundation/FileSpec.h"
#include "foundation/String.h"
#include "players/Answers.h"
#include "players/KeptTests.h"
#include "players/Player.h"

#include <vector>

struct PendingResult {
    String path; // the pending file
    TestResult result;
    std::vector<Answer> answers;
};

struct PendingKept {
    String path; // the pending file
    KeptTest test;
};

// Writes `result` and its `answers` as a new pending file beside `playerFile`. False when it
// could not be made.
bool writePendingResult(const FileSpec& playerFile, const TestResult& result,
                        const std::vector<Answer>& answers);
// Writes the kept test `test` with its answers as a new pending file beside `playerFile`.
bool writePendingKept(const FileSpec& playerFile, const KeptTest& test);

// The whole pending results, and the whole pending kept tests, of the player file at
// `playerFile`, oldest first. `recentWillDo`: a reader showing them may use the folder's listing
// of a moment ago when the folder has not changed since.
std::vector<PendingResult> readPendingResults(const FileSpec& playerFile,
                                              bool recentWillDo = false);
std::vector<PendingKept> readPendingKept(const FileSpec& playerFile, bool recentWillDo = false);

// Removes the pending file at `path`, when it is a regular file.
void removePendingFile(const String& path);

// Removes each pending file of `pending` whose test `held` finds in the files it went into, as
// `read` has just read them (false when it could not). Nothing is read or removed while a save
// of one of the files at `into` that lost its lock may still end and undo what was read. Whether
// the files were read and each pending file judged.
template <typename Pending, typename Read, typename Held>
bool removeSettled(const std::vector<Pending>& pending, const std::vector<String>& into, Read read,
                   Held held) {
    if (pending.empty())
        return false;
    for (const String& path : into)
        if (FileSpec::lateSaveMayCome(path.text()))
            return false;
    if (!read())
        return false;
    for (const Pending& each : pending)
        if (held(each))
            removePendingFile(each.path);
    return true;
}

// Whether `entry` names a pending file of the player file `playerFileName`, or of any player
// file when it is null.
bool isPendingName(const char* entry, const char* playerFileName = nullptr);

// Removes every pending file of the player file at `playerFile`, of either kind (the player is
// deleted, or a new one takes a name a deleted player left pending files under).
void removePendingResults(const FileSpec& playerFile);
