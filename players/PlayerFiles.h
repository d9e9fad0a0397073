#pragma once
// Player files and the player list. Every child is one file in the data folder, named after the
// player plus ".vtp". The file is a flat little-endian record with no signature:
//
//   offset  size  field
//        0    32  name: its first 32 characters, the rest 0 (no terminator at exactly 32)
//       32     4  score
//       36     4  lesson (-1: course complete)
//       40     4  activity code as an integer, so "PATN" is stored N, T, A, P
//       44     4  N, the number of results
//       48  24*N  results, oldest first: activity, finishedAt, list, correct, attempted,
//                 elapsedMs, 4 bytes each
//
// Bytes missing at the end of a damaged file read as 0; a result count larger than the file
// holds is read only as far as the file goes, and one smaller than the whole results the file
// holds (negative included) does not hide them: every whole result present is read. No file
// holds more than kMostResults results; of a larger one only the first are read, and a save
// writes at most that many (the newest), so a huge or sparse file costs a bounded read and
// shrinks at the next save instead of being written out whole.

#include "foundation/FileSpec.h"
#include "foundation/String.h"

#include <vector>

constexpr int32_t kPlayerNameBytes = 32;
constexpr int32_t kPlayerHeaderBytes = 48;
constexpr int32_t kTestResultBytes = 24;
// Far beyond what a child makes in years of tests (about 1.5 MB of file).
constexpr int32_t kMostResults = 65536;

// Names are Latin-1 and stored as such, one byte a character. A file name never lets two names
// meet that the program tells apart: every character stays itself, in UTF-8, except
//   - the characters a file name may not hold somewhere (. / \ : * ? " < > |) and "!" (below),
//     which become their full-width forms ("A.B/C" gives "A．B／C.vtp"),
//   - control characters, which become their pictures (U+2401 to U+241F, U+2421 for 0x7F),
//   - capitals with accents, which take their small letter ("ZOË" gives "ZOë.vtp"), as letters
//     of either case are one child (the system finds "ZOE.vtp" for "Zoe" by letter case too).
// The name is not shortened.
//
// Earlier versions put "!" in place of each of those characters and of every byte from 0x80, so
// "A.B" and "A/B" shared "A!B.vtp", and a name made in the player options was stored in UTF-8.
// Such a file is still found under its name: see earlierFileNamesFor.
String fileNameFor(const char* name);

// The names earlier versions gave a file of `name` (of it and of its UTF-8 form), where they
// differ from fileNameFor. One holds this player only if it stores this name (compareNoCase)
// or, damaged, none.
std::vector<String> earlierFileNamesFor(const char* name);
String earlierFileNameFor(const char* name);

// A name as stored: Latin-1, or UTF-8 from earlier versions, which is read into Latin-1 where
// every character has a place there.
String storedNameFrom(const char* bytes);
// The name a file name of fileNameFor stands for (its stem, without ".vtp"); for a damaged file
// without a stored name. Letters with accents come back small.
String nameFromFileName(const char* stem);

// The name stored at the start of a player file; "" when it cannot be read.
String readStoredName(FileSpec& file);

// The file name, in `folder`, of a player file whose stored name is `name` (letters compared
// without regard to case), of several the first by file name; "" when there is none. It finds a
// file renamed or copied under another name, and one an earlier version named after the whole
// of a name longer than the 32 characters it stores.
String fileNameStoring(const char* folder, const String& name);

// The names stored in the player files of the data folder, plus "Teacher" when asked, sorted by
// compareNoCase. Folders, FIFOs and files with another extension are ignored. The folder is
// listed once, and only the 32 name bytes of each file are read. `read`, when given, tells
// whether the folder could be listed at all (a folder that cannot be reached lists nobody; that
// must be said, not shown as an empty class).
std::vector<String> listPlayers(bool withTeacher, bool* read = nullptr);
std::vector<String> listPlayersIn(const char* folder, bool withTeacher, bool* read = nullptr);

// A name as the program shows it: text the character sets can draw, which nothing in it can
// garble or turn around. A name stored in UTF-8 keeps every character Latin-1 has; any other
// character, and every control character (U+202E, for one, would show the rest of the name
// backwards), becomes a visible mark such as "<U+202E>". Most names come back unchanged.
String nameForDisplay(const String& name);

// One row of the player list: the name stored and the player file it came from ("" for the
// teacher), so picking the row opens that very file. `shown` is what the row says: the name as
// nameForDisplay gives it, and where another row has the same name (letter case aside), the file
// a child's row comes from, "Teacher (Teacher.vtp)", so that no two rows look alike.
struct PlayerEntry {
    String name;
    String fileName;
    String shown;
};
std::vector<PlayerEntry> listPlayerEntries(bool withTeacher, bool* read = nullptr);
// Says (a Warning box naming the data folder) that the player list could not be read.
void warnPlayerListUnread();
std::vector<PlayerEntry> listPlayerEntriesIn(const char* folder, bool withTeacher,
                                             bool* read = nullptr);

// Designates in `file` the entry `fileName` of `folder` in exactly that letter case (no other
// entry that matches ignoring case). False when `fileName` is not a plain entry name.
bool designatePlayerFile(const FileSpec& folder, const char* fileName, FileSpec& file);

// Held while a copy of the program looks for a player's file and makes it when it is missing:
// copies on this machine take turns (an advisory lock on the folder itself), so two of them
// making "anna" and "Anna" at the same moment cannot make two files. Where the lock cannot be
// had within about a second (a folder that refuses it, a holder that hangs), the turn is taken
// without it.
class PlayerFolderLock {
  public:
    explicit PlayerFolderLock(const char* folder);
    ~PlayerFolderLock();
    PlayerFolderLock(const PlayerFolderLock&) = delete;
    PlayerFolderLock& operator=(const PlayerFolderLock&) = delete;

  private:
    int fd_ = -1;
};
