#include "players/PlayerFiles.h"

#include "players/Player.h"
#include "players/Settings.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

// The text after the last '.', or the whole name when it has none.
const char* extensionOf(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : name;
}

// compareNoCase with "vtp", without making a String for every entry of a large folder.
bool isPlayerExtension(const char* extension) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    return upper(extension[0]) == 'V' && upper(extension[1]) == 'T' && upper(extension[2]) == 'P' &&
           extension[3] == 0;
}

// Calls visit(entryName, extension, storedName) for every regular file of `folder` with the
// player extension whose entry name `wanted` accepts. Each file costs one open, one read of its
// 32 name bytes and one close, and no lock: a save never changes those bytes in place other
// than in one write, and a file it replaces stays whole for whoever has it open. O_NONBLOCK
// keeps a FIFO carrying a player file's name from holding the scan up.
template <typename Wanted, typename Visit>
void scanPlayerFiles(const char* folder, Wanted wanted, Visit visit) {
    DIR* listing = ::opendir(folder);
    if (listing == nullptr)
        return;
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const char* extension = extensionOf(entry->d_name);
        const bool mayBeFile =
            entry->d_type == DT_REG || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
        if (!mayBeFile || !isPlayerExtension(extension) || !wanted(entry->d_name))
            continue;
        const int fd =
            ::openat(folderFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info {};
        const bool regular =
            entry->d_type == DT_REG || (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode));
        char name[kPlayerNameBytes + 1] = {};
        const ssize_t got = regular ? ::pread(fd, name, kPlayerNameBytes, 0) : 0;
        ::close(fd);
        if (regular && got >= 0)
            visit(entry->d_name, extension, name);
    }
    ::closedir(listing);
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

bool Player::recordBytes(std::vector<uint8_t>& bytes) const {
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
    return true;
}

bool Player::store(FileSpec& file) const {
    std::vector<uint8_t> bytes;
    return recordBytes(bytes) && file.replaceWith(bytes.data(), int32_t(bytes.size()));
}

bool Player::storeNew(FileSpec& file) const {
    std::vector<uint8_t> bytes;
    return recordBytes(bytes) && file.createWith(bytes.data(), int32_t(bytes.size()));
}

bool Player::load(FileSpec& file) {
    if (!file.open(false))
        return false;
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
    return true;
}

std::vector<String> listPlayersIn(const char* folder, bool withTeacher) {
    std::vector<String> names;
    scanPlayerFiles(
        folder, [](const char*) { return true; },
        [&](const char* entryName, const char* extension, const char* storedName) {
            // A damaged file without a stored name is listed by its file name, which opens it.
            if (storedName[0] != 0)
                names.emplace_back(storedName);
            else
                names.emplace_back().assign(entryName, int32_t(extension - entryName) - 1);
        });
    if (withTeacher)
        names.emplace_back("Teacher");
    std::sort(names.begin(), names.end(),
              [](const String& a, const String& b) { return a.compareNoCase(b.text()) < 0; });
    return names;
}

String fileNameStoring(const char* folder, const String& name) {
    String stem = fileNameFor(name.text());
    stem.keep(0, stem.length() - 4); // without ".vtp"
    String found;
    scanPlayerFiles(
        folder,
        [&](const char* entryName) {
            if (int32_t(std::strlen(entryName)) <= stem.length() + 4)
                return false; // not longer than a file named after `name` itself
            String start;
            start.assign(entryName, stem.length());
            return start.compareNoCase(stem.text()) == 0;
        },
        [&](const char* entryName, const char*, const char* storedName) {
            // Of several, the same one every time.
            if (name.compareNoCase(storedName) == 0 &&
                (found.length() == 0 || std::strcmp(entryName, found.text()) < 0))
                found.assign(entryName);
        });
    return found;
}

std::vector<String> listPlayers(bool withTeacher) {
    return listPlayersIn(gSettings.dataPath().text(), withTeacher);
}
