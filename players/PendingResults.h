#pragma once
// Results on their way into the player file. A finished test is first written as a small file
// of its own beside the player file, by an exclusive create under a random name, before the
// player file is rewritten: ".Anna.vtp.<16 hex digits>.pending" for "Anna.vtp" (a name that
// never ends in ".vtp", so no list shows it). Every save of that player, on any machine, merges
// every pending result it finds into the player file and the answers with it into the answers
// file, and every read of the player shows them; both merges leave out what is already there,
// so a result is never in a file twice. A pending file is removed only once a read after a save
// shows its result in the player file and its answers in the answers file, and no save that
// lost its lock may still end (FileSpec::lateSaveMayCome): a machine paused in the middle of a
// save for longer than its lock is waited for can put older content under the file's name when
// it wakes, and what it undoes is then still pending.
//
// The file is 8-bit text, LF ended:
//
//   VT Pending 1
//   R<TAB>activity<TAB>finishedAt<TAB>list<TAB>correct<TAB>attempted<TAB>elapsedMs
//   A<TAB><an answer line as the answers file writes it>     (any number)
//
// Other records may follow under letters of their own; a reader leaves lines it does not know
// alone, and a file without its "R" line, or cut short, holds nothing.

#include "foundation/FileSpec.h"
#include "foundation/String.h"
#include "players/Answers.h"
#include "players/Player.h"

#include <vector>

struct PendingResult {
    String path; // the pending file
    TestResult result;
    std::vector<Answer> answers;
};

// Writes `result` and its `answers` as a new pending file beside `playerFile`. False when it
// could not be made.
bool writePendingResult(const FileSpec& playerFile, const TestResult& result,
                        const std::vector<Answer>& answers);

// The whole pending results of the player file at `playerFile`, oldest first.
// `recentWillDo`: a reader showing results may use the folder's listing of a moment ago when
// the folder has not changed since.
std::vector<PendingResult> readPendingResults(const FileSpec& playerFile,
                                              bool recentWillDo = false);

// Whether `entry` names a pending file of the player file `playerFileName`, or of any player
// file when it is null.
bool isPendingName(const char* entry, const char* playerFileName = nullptr);

// Removes every pending file of the player file at `playerFile` (the player is deleted, or a new
// one takes a name a deleted player left pending files under).
void removePendingResults(const FileSpec& playerFile);
