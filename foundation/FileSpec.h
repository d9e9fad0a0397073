#pragma once
// One file or folder, designated by its full path ('/' separators). Knows whether the object
// exists and is a folder, steps to a child or the parent, lists a folder by index, creates and
// removes, and reads and writes bytes, little-endian 32-bit integers and CR LF text lines.
// No operation throws or shows anything: results are reported through the return values.
//
// Letter case: a child step that finds no entry of exactly that name takes the entry whose name
// matches ignoring letter case, so "ANNA.vtp" opens "Anna.vtp" as on a case-blind file system.
//
// An open file is not shared: open takes an exclusive advisory lock (flock), so a second open of
// the same file, from this process or another copy of the program, fails while the first is
// open. Programs that do not ask for the lock are not kept out; Unix has no mandatory locks.

#include "foundation/String.h"

#include <cstdint>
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
    bool open(bool forWriting);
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

    // ---- Dialogs (through the platform; the current folder is left unchanged)
    bool chooseFolder(const char* title);
    bool chooseSaveFile(uint32_t fileType, uint32_t creator, const char* title);

  private:
    void designate(const String& path);
    void refresh();
    bool listEntries(std::vector<String>& names) const;

    String path_;
    String name_;
    bool exists_ = false;
    bool isFolder_ = false;
    bool writeMode_ = false;
    int fd_ = -1;
};

// Four-character codes such as 'TEXT'.
constexpr uint32_t fourCharCode(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
