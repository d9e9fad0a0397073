#include "players/PlayerFiles.h"

#include "players/Player.h"
#include "players/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

bool isForbiddenInFileName(unsigned char c) {
    return c < 0x20 || c >= 0x80 || std::strchr("./\\:*?\"<>|", c) != nullptr;
}

void putInteger(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at[2] = uint8_t(value >> 16);
    at[3] = uint8_t(value >> 24);
}

uint32_t getInteger(const uint8_t* at) {
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) |
           (uint32_t(at[3]) << 24);
}

bool writeAll(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// Replaces the file at `path` with `bytes` so that a crash or power cut at any moment leaves
// either the old content or the new one: the bytes go to a temporary file beside it, reach the
// disc, and only then is the temporary renamed over the original. The original's permissions are
// kept, so a folder shared by several accounts stays writable for all of them.
bool replaceFileContents(const char* path, const std::vector<uint8_t>& bytes) {
    struct stat original;
    if (::stat(path, &original) != 0 || !S_ISREG(original.st_mode))
        return false;
    // A file marked read-only stays as it is, even for an account that could replace it.
    if ((original.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path, W_OK) != 0)
        return false;
    // Player file names hold no '.', so this name can never be another player's file.
    std::string temporary = std::string(path) + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes.data(), bytes.size()) &&
              ::fchmod(fd, original.st_mode & 07777) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temporary.c_str(), path) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself must reach the disc too.
    std::string folder = std::filesystem::path(path).parent_path().string();
    int folderFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// The text after the last '.', or the whole name when it has none.
const char* extensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : name;
}

} // namespace

String fileNameFor(const char* name) {
    String result;
    for (const char* p = name; *p; ++p)
        result.append(isForbiddenInFileName(static_cast<unsigned char>(*p)) ? '!' : *p);
    result.append(".vtp");
    return result;
}

String readStoredName(FileSpec& file) {
    char name[kPlayerNameBytes + 1] = {};
    if (file.open(false)) {
        file.readBytes(name, std::min(file.size(), kPlayerNameBytes));
        file.close();
    }
    return String(name);
}

bool Player::store(const FileSpec& file) const {
    if (!file.isFile())
        return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(size_t(kPlayerHeaderBytes) + results_.size() * kTestResultBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(bytes.data(), name_.text(), size_t(std::min(name_.length(), kPlayerNameBytes)));
    putInteger(&bytes[32], uint32_t(score_));
    putInteger(&bytes[36], uint32_t(lesson_));
    putInteger(&bytes[40], activity_);
    putInteger(&bytes[44], uint32_t(results_.size()));
    uint8_t* at = &bytes[kPlayerHeaderBytes];
    for (const TestResult& result : results_) {
        putInteger(at, result.activity);
        putInteger(at + 4, result.finishedAt);
        putInteger(at + 8, uint32_t(result.list));
        putInteger(at + 12, uint32_t(result.correct));
        putInteger(at + 16, uint32_t(result.attempted));
        putInteger(at + 20, uint32_t(result.elapsedMs));
        at += kTestResultBytes;
    }
    return replaceFileContents(file.path().text(), bytes);
}

void Player::load(FileSpec& file) {
    if (!file.open(false))
        return;
    int32_t size = std::max(file.size(), 0);
    uint8_t header[kPlayerHeaderBytes] = {};
    file.readBytes(header, std::min(size, kPlayerHeaderBytes));

    // The stored name wins over the one asked for (its letter case included), unless damage
    // left it empty: the player keeps the name it was opened with and the next save mends it.
    char name[kPlayerNameBytes + 1] = {};
    std::memcpy(name, header, kPlayerNameBytes);
    if (name[0] != '\0')
        name_.assign(name);
    score_ = int32_t(getInteger(header + 32));
    lesson_ = int32_t(getInteger(header + 36));
    activity_ = getInteger(header + 40);
    int32_t count = int32_t(getInteger(header + 44));

    // Only the records the file holds are read (a last, cut-off one with zeros for its missing
    // bytes): a damaged count must not make us allocate gigabytes.
    int64_t present = std::max<int64_t>(int64_t(size) - kPlayerHeaderBytes, 0);
    int64_t records = std::min<int64_t>(count, (present + kTestResultBytes - 1) / kTestResultBytes);
    std::vector<TestResult>().swap(results_);
    if (records > 0) {
        try {
            std::vector<uint8_t> bytes(size_t(records) * kTestResultBytes, 0);
            file.readBytes(bytes.data(),
                           int32_t(std::min<int64_t>(present, int64_t(bytes.size()))));
            results_.resize(size_t(records));
            for (size_t i = 0; i < results_.size(); ++i) {
                const uint8_t* at = &bytes[i * kTestResultBytes];
                results_[i] = {getInteger(at),
                               getInteger(at + 4),
                               int32_t(getInteger(at + 8)),
                               int32_t(getInteger(at + 12)),
                               int32_t(getInteger(at + 16)),
                               int32_t(getInteger(at + 20))};
            }
        } catch (const std::bad_alloc&) {
            std::vector<TestResult>().swap(results_);
        }
    }
    file.close();
}

std::vector<String> listPlayersIn(const char* folder, bool withTeacher) {
    std::vector<String> names;
    std::error_code error;
    // One pass over the folder: each entry is looked at once, whatever the folder holds.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string entryName = it->path().filename().string();
        const char* extension = extensionOf(entryName.c_str());
        if (String(extension).compareNoCase("vtp") != 0)
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        FileSpec file;
        if (!file.setFromPath(it->path().c_str()))
            continue;
        String name = readStoredName(file);
        // A damaged file without a stored name is listed by its file name, which opens it.
        if (name.length() == 0)
            name.assign(entryName.c_str(), int32_t(extension - entryName.c_str()) - 1);
        names.push_back(name);
    }
    if (withTeacher)
        names.push_back(String("Teacher"));
    std::sort(names.begin(), names.end(),
              [](const String& a, const String& b) { return a.compareNoCase(b.text()) < 0; });
    return names;
}

std::vector<String> listPlayers(bool withTeacher) {
    return listPlayersIn(gSettings.dataPath().text(), withTeacher);
}

bool replaceExistingFile(const char* path, const std::vector<uint8_t>& bytes) {
    return replaceFileContents(path, bytes);
}
