// A FileSpec holds an absolute path and what was true of the object there at the last refresh.
//
// Its story is told in several files: this one designates, creates and removes, and holds the
// dialogs; FileSpecReadWrite.cpp reads and writes an open file; FileSpecBusy.cpp waits out busy
// files; FileSpecWholeFiles.cpp and FileSpecWholeWrites.cpp write a whole file at once through a
// temporary; FileSpecSaveLocks.cpp keeps two saves of one file apart. What they share is in
// FileSpecInternals.h.

#include "foundation/FileSpec.h"
#include "foundation/FileSpecInternals.h"

#include "platform/boxes/FileDialogs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace filespec_internals;

namespace {

// A write past the file size limit fails with EFBIG, which every caller reports like a full
// disc; the signal would end the program in the middle of a save instead.
[[maybe_unused]] const bool kFileSizeSignalIgnored = [] {
    return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}();

String joined(const String& folder, const char* name) {
    String path(folder);
    if (path.charAt(path.length() - 1) != '/') {
        path.append('/');
    }
    path.append(name);
    return path;
}

} // namespace

FileSpec::FileSpec() = default;

FileSpec::~FileSpec() {
    close();
}

// ---- Designating

void FileSpec::designate(const String& path) {
    path_ = path;
    const int32_t slash = path_.indexOfNth('/', path_.countOf('/') - 1);
    name_.assign(path_.text() + (slash < path_.length() ? slash + 1 : 0));
    refresh();
}

void FileSpec::refresh() {
    struct stat info {};
    exists_ = path_.length() > 0 && ::stat(path_.text(), &info) == 0;
    isFolder_ = exists_ && S_ISDIR(info.st_mode);
}

bool FileSpec::setFromPath(const char* path) {
    close();
    path_.clear();
    name_.clear();
    exists_ = false;
    isFolder_ = false;

    std::error_code error;
    std::filesystem::path absolute;
    if (path == nullptr) {
        absolute = std::filesystem::current_path(error);
    } else if (*path != 0) {
        absolute = std::filesystem::absolute(path, error);
    }
    if (error || absolute.empty()) {
        return false;
    }
    std::string normal = absolute.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    designate(String(normal.c_str()));
    return exists_;
}

bool FileSpec::setFrom(const FileSpec* other) {
    if (other == nullptr) {
        return setFromPath("");
    }
    const std::string path = other->path_.text(); // other may be this
    return setFromPath(path.c_str());
}

bool FileSpec::child(const char* name) {
    if (!isFolder() || name == nullptr || *name == 0) {
        return false;
    }
    String path = joined(path_, name);
    struct stat info {};
    if (::lstat(path.text(), &info) != 0 && std::strchr(name, '/') == nullptr) {
        std::vector<String> names;
        listEntries(names);
        for (const String& entry : names) {
            if (entry.compareNoCase(name) == 0) {
                path = joined(path_, entry.text());
                break;
            }
        }
    }
    designate(path);
    return exists_;
}

void FileSpec::parent() {
    const int32_t slash = path_.indexOfNth('/', path_.countOf('/') - 1);
    if (slash < 0 || slash >= path_.length()) {
        return; // empty: nothing to step up from
    }
    String up(path_);
    up.keep(0, slash == 0 ? 1 : slash);
    designate(up);
}

void FileSpec::fullPath(char* buffer, int32_t size) const {
    if (buffer == nullptr || size <= 0) {
        return;
    }
    const int32_t length = std::min(path_.length(), size - 1);
    std::memcpy(buffer, path_.text(), size_t(length));
    buffer[length] = 0;
}

bool FileSpec::listEntries(std::vector<String>& names) const {
    names.clear();
    DIR* folder = ::opendir(path_.text());
    if (folder == nullptr) {
        return false;
    }
    while (const dirent* entry = ::readdir(folder)) {
        names.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    // The order the file system lists in is arbitrary; indexes must mean the same entry from
    // one listing to the next.
    std::sort(names.begin(), names.end(),
              [](const String& a, const String& b) { return std::strcmp(a.text(), b.text()) < 0; });
    return true;
}

int32_t FileSpec::entryCount() const {
    std::vector<String> names;
    if (!isFolder() || !listEntries(names)) {
        return 0;
    }
    return clampToInt32(off_t(names.size()));
}

bool FileSpec::selectEntry(int32_t index) {
    if (!isFolder()) {
        return false;
    }
    std::vector<String> names;
    if (!listEntries(names) || names.empty()) {
        return exists_;
    }
    const size_t chosen = std::min(size_t(std::max(index, 0)), names.size() - 1);
    designate(joined(path_, names[chosen].text()));
    return exists_;
}

// ---- Creating and removing

bool FileSpec::createFolder() {
    if (!exists_ && path_.length() > 0) {
        ::mkdir(path_.text(), 0777);
        refresh();
    }
    return isFolder();
}

bool FileSpec::createFile(uint32_t /*fileType*/, uint32_t /*creator*/) {
    if (!exists_ && path_.length() > 0) {
        const int fd = ::open(path_.text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
        }
        refresh();
    }
    return isFile();
}

bool FileSpec::remove() {
    if (exists_) {
        if (isFolder_) {
            ::rmdir(path_.text());
        } else {
            ::unlink(path_.text());
        }
        refresh();
    }
    return !exists_;
}

FileSpec::Problem FileSpec::problemAt(const char* path) {
    struct stat info {};
    if (path == nullptr || *path == 0) {
        return Problem::Other;
    }
    if (::lstat(path, &info) == 0) {
        return S_ISREG(info.st_mode)   ? Problem::None
               : S_ISDIR(info.st_mode) ? Problem::Folder
               : S_ISLNK(info.st_mode) ? Problem::Link
                                       : Problem::NotAFile;
    }
    const int error = errno;
    if (error != ENOENT) {
        return problemOf(error) == Problem::Other ? Problem::Unreachable : problemOf(error);
    }
    // Nothing has the name, or nothing answers for the folder: a lost connection may say the
    // one while it means the other.
    const std::string text = path;
    const size_t slash = text.rfind('/');
    if (slash != std::string::npos &&
        ::stat(slash == 0 ? "/" : text.substr(0, slash).c_str(), &info) != 0) {
        return problemOf(errno) == Problem::Missing ? Problem::Missing : Problem::Unreachable;
    }
    return Problem::Missing;
}

// ---- Dialogs

bool FileSpec::chooseFolder(const char* title) {
    const auto chosen = platform::chooseFolderDialog(title ? title : "");
    if (!chosen) {
        return false;
    }
    setFromPath(chosen->c_str());
    return isFolder();
}

bool FileSpec::chooseSaveFile(uint32_t fileType, uint32_t creator, const char* title) {
    const auto chosen = platform::chooseSaveFileDialog(title ? title : "", path_.text(),
                                                       fileType == fourCharCode("TEXT"));
    if (!chosen) {
        return false;
    }
    setFromPath(chosen->c_str());
    if (!exists_) {
        createFile(fileType, creator);
    }
    return isFile();
}

void FileSpec::setBusyPauseForTesting(std::function<void()> pause) {
    busyPauseForTesting() = std::move(pause);
}

void FileSpec::pauseBriefly(int32_t milliseconds) {
    pauseFor(std::chrono::milliseconds(milliseconds));
}
