#pragma once
// One file or folder, designated by its full path ('/' separators). Knows whether the object
// exists and is a folder, steps to a child or the parent, lists a folder by index, creates and
// removes, and reads and writes bytes, little-endian 32-bit integers and CR LF text lines.
// No operation throws or shows anything: results are reported through the return values.
//
// Letter case: a child step that finds no entry of exactly that name takes the entry whose name
// matches ignoring letter case, so "ANNA.vtp" opens "Anna.vtp" as on a case-blind file system.
//
// Readers share a file, a writer has it alone: open takes a shared advisory lock (flock) to read
// and an exclusive one to write, so opening for writing fails while anyone reads, from this
// process or another copy of the program, and opening at all fails while someone writes. A
// busy file is tried again a few times over about 200 ms first. Programs that do not ask for
// the lock are not kept out; Unix has no mandatory locks. Only regular files are opened: a FIFO
// or device carrying a file's name is refused at once instead of holding the program up.
//
// Files of a shared folder: several accounts and several machines (over a network file system,
// where those locks are often not seen from another machine) may use one folder at once. The
// whole-file writes below never follow a symbolic link, make every new file readable and
// writable by whoever may write the folder, and keep two saves of one file from overlapping by
// a lock file made beside it with an exclusive create (see FileSpecSaveLocks.cpp).
//
// A write past the file size limit of the process (ulimit -f) fails as on a full disc instead of
// ending the program: loading this file sets SIGXFSZ to be ignored.
//
// The implementation is told in FileSpec.cpp, FileSpecReadWrite.cpp, FileSpecBusy.cpp,
// FileSpecWholeFiles.cpp, FileSpecSaveLocks.cpp and FileSpecWholeWrites.cpp (see
// FileSpecInternals.h).

#include "foundation/String.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class FileSpec {
  public:
    FileSpec();
    ~FileSpec(); // closes the file
    FileSpec(const FileSpec&) = delete;
    FileSpec& operator=(const FileSpec&) = delete;

    // ---- Designating
    // Both close an open file first (writing it out as close does).
    bool setFromPath(const char* path); // null: the current folder
    bool setFrom(const FileSpec* other);
    bool child(const char* name);
    void parent();
    void fullPath(char* buffer, int32_t size) const;
    const String& path() const { return path_; }
    const char* name() const { return name_.text(); }
    bool exists() const { return exists_; }
    bool isFile() const { return exists_ && !isFolder_; }
    bool isFolder() const { return exists_ && isFolder_; }
    // Entries include "." and ".." and come in a stable order (sorted by name).
    int32_t entryCount() const;
    bool selectEntry(int32_t index);

    // ---- Creating and removing
    bool createFolder();
    bool createFile(uint32_t fileType, uint32_t creator);
    bool remove();

    // ---- Reading and writing
    // Files of the data folder are opened with Links::Refuse: a symbolic link that carries the
    // name is never followed, whatever it points at.
    enum class Links { Follow, Refuse };
    bool open(bool forWriting, Links links = Links::Follow);
    bool isOpen() const { return fd_ >= 0; }
    int32_t size() const;     // 0 when closed
    int32_t position() const; // -1 when closed
    // Bytes past the end of the file are read as zeros.
    void readBytes(void* buffer, int32_t count);
    void writeBytes(const void* buffer, int32_t count);
    int32_t readInteger();
    void writeInteger(int32_t value);
    // One line ended by CR LF, LF or a lone CR; a longer line is cut to size - 1 characters and
    // the rest of it skipped. The buffer is always terminated (when size > 0).
    void readLine(char* buffer, int32_t size);
    void writeLine(const char* text);
    void close(); // a file opened for writing is cut at the current position

    // ---- Writing a whole file at once
    // No damaged or empty file is ever left under the name: the bytes go to a new temporary file
    // beside it (made exclusively, under an unpredictable name, never through a link), reach the
    // disc, and only then take the file's name. The designation is refreshed afterwards.
    //
    // A temporary left behind by a save that never finished is removed by a later save of the
    // same file once nobody holds it and it has not changed for ten minutes.
    //
    // Who may read a file made in a folder that others may write: every account that may write
    // the folder, or only its group (for a secret such as the teacher's password hash). Or, for a
    // file that every account must read and only its owner may change (the teacher's password
    // hash in a folder of the teacher's own): read for all, write for the owner alone.
    enum class Readers { FolderWriters, GroupOnly, AllOwnerWrites };
    // Makes the designated file, which must not exist yet, holding `bytes`. Its mode is the one
    // any new file of the account gets, plus read and write for the group when the folder is
    // group-writable and for others when it is writable by others, whatever the umask; in a
    // set-group-ID folder it keeps the folder's group. False when something exists there (it is
    // left alone) or the file could not be made.
    bool createWith(const void* bytes, int32_t count, Readers readers = Readers::FolderWriters);
    // Replaces the whole content of the designated regular file, which must be writable, keeping
    // its owner and its mode (widened as a new file's would be); the file is held alone
    // meanwhile. Where the folder forbids the rename (a shared folder with the sticky bit, owned
    // by someone else) the file is rewritten in place with care instead. False when the new
    // content could not be written; the old one is then whole.
    bool replaceWith(const void* bytes, int32_t count, Readers readers = Readers::FolderWriters);
    // As replaceWith, but the new content is made from the current one, read while the file is
    // held alone: what another copy of the program saved a moment ago is seen, not overwritten.
    // `edit` turns the current bytes into the new ones; when it answers false nothing is written.
    // `whole` (optional) tells whether bytes read are a whole file of their kind: on a network
    // file system a file another machine has just replaced can be read cut to the size it had
    // before, for about a second, and is then read again until it is whole (or for as long as
    // such a view lasts; then it is damage, and `edit` gets what is there).
    // A file larger than `mostBytes` is not read at all (problem TooBig).
    bool rewriteWith(const std::function<bool(std::vector<uint8_t>&)>& edit,
                     const std::function<bool(const std::vector<uint8_t>&)>& whole = nullptr,
                     int64_t mostBytes = INT64_MAX);

    // ---- Why the last open, whole-file write or removal failed
    enum class Problem {
        None,
        Missing,     // nothing has the name (deleted meanwhile, perhaps on another machine)
        Folder,      // a folder has the name
        NotAFile,    // a FIFO, a device or a socket has the name
        Link,        // a symbolic link has the name, and links are not followed here
        NotAllowed,  // this account may not read or write it, or the folder refuses
        Busy,        // another copy of the program held it for longer than we wait
        NoSpace,     // the disc is full, or a file size limit was reached
        TooBig,      // larger than any file of its kind: not read
        Unreachable, // the folder cannot be reached (a network connection lost)
        Other,
    };
    Problem problem() const { return problem_; }
    // What has the name `path` now, as a problem for whoever expected a regular file there:
    // None for a regular file, Missing only when the folder answers that nothing has the name,
    // Unreachable when the folder itself cannot be reached.
    static Problem problemAt(const char* path);
    // Reads at most `most` bytes from the start of the file `name` of the folder at `path`
    // (a full path when `name` is null), through the same door as every open: a regular file
    // only, never through a link, never waiting on a FIFO. A file larger than `most` is TooBig
    // unless `head` says only its start is wanted.
    static Problem readStart(const char* path, std::string& bytes, size_t most, bool head = false);

    // Whether a save of the file at `path` that lost its lock to another (its machine paused
    // for longer than a lock is waited for) may still end and put older content under the
    // name. Until it has, nothing that is also kept elsewhere may be removed on the strength of
    // what the file holds.
    static bool lateSaveMayCome(const char* path);

    // Removes from `folder` the temporaries and save locks that saves cut short left behind,
    // by the same rules as a save of their file does: a temporary nobody holds that has not
    // changed for ten minutes, a lock whose holder on this machine is gone.
    static void clearAbandoned(const char* folder);

    // ---- Dialogs (through the platform; the current folder is left unchanged)
    bool chooseFolder(const char* title);
    bool chooseSaveFile(uint32_t fileType, uint32_t creator, const char* title);

    // Tests take the place of the short pause between two tries on a busy file; null restores
    // the real pause.
    static void setBusyPauseForTesting(std::function<void()> pause);
    // The pause a caller waits out a network file system's late view with (the tests' pause
    // when they have set one).
    static void pauseBriefly(int32_t milliseconds);
    // Tests shorten the wait for another machine's lock to `pauses` pauses (0: the real ten
    // seconds' worth), so a lock of a stopped process is taken over in a few tries.
    static void setForeignLockPausesForTesting(int32_t pauses);
    // Tests stop a whole-file save at each of its steps (a machine paused there); null: none.
    enum class SaveStep { LockTaken, Read, TemporaryWritten, BeforeRename, AfterRename };
    static void setSaveStepHookForTesting(std::function<void(const char*, SaveStep)> hook);

  private:
    void designate(const String& path);
    void refresh();
    bool listEntries(std::vector<String>& names) const;
    bool rewrite(const std::function<bool(std::vector<uint8_t>&)>& edit, bool readFirst,
                 const std::function<bool(const std::vector<uint8_t>&)>* whole, Readers readers,
                 int64_t mostBytes);

    String path_;
    String name_;
    bool exists_ = false;
    bool isFolder_ = false;
    bool writeMode_ = false;
    int fd_ = -1;
    Problem problem_ = Problem::None;
};

// Four-character codes such as 'TEXT'.
constexpr uint32_t fourCharCode(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
