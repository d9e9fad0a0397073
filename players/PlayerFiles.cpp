#include "players/PlayerFiles.h"

#include "players/Player.h"
#include "players/Settings.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
// keeps a FIFO carrying a player file's name from holding the scan up; a symbolic link is never
// followed, so no file outside the folder is ever read through one.
template <typename Wanted, typename Visit>
void scanPlayerFiles(const char* folder, Wanted wanted, Visit visit) {
    DIR* listing = ::opendir(folder);
    if (listing == nullptr)
        return;
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const char* extension = extensionOf(entry->d_name);
        const bool mayBeFile = entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN;
        if (!mayBeFile || !isPlayerExtension(extension) || !wanted(entry->d_name))
            continue;
        const int fd = ::openat(folderFd, entry->d_name,
                                O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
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

namespace {

constexpr uint32_t kFullwidthShift = 0xFEE0;  // "!" U+0021 becomes "！" U+FF01
constexpr uint32_t kControlPictures = 0x2400; // U+2401 "␁" for 0x01 ...
constexpr uint32_t kDeletePicture = 0x2421;

// The characters a file name may not hold on the systems a data folder may be shared with,
// and "!", which earlier versions put in their place.
bool isReservedInFileName(unsigned char c) {
    return c != 0 && std::strchr("./\\:*?\"<>|!", c) != nullptr;
}

// The code points of UTF-8 `text`; false when it is not whole, well-formed UTF-8 of at most
// three bytes a character.
bool decodeUtf8(const char* text, std::vector<uint32_t>& codes) {
    codes.clear();
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        int32_t extra = 0;
        uint32_t code = *p;
        if (code >= 0xC2 && code <= 0xDF) {
            extra = 1;
            code &= 0x1F;
        } else if (code >= 0xE0 && code <= 0xEF) {
            extra = 2;
            code &= 0x0F;
        } else if (code >= 0x80) {
            return false;
        }
        ++p;
        for (int32_t i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (*p & 0x3F);
        }
        if ((extra == 2 && code < 0x800) || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        codes.push_back(code);
    }
    return true;
}

// `text` read as UTF-8 into Latin-1, with `toByte` turning each code point into its byte (0
// when it has none); `text` unchanged when that fails.
template <typename ToByte> String latin1From(const char* text, ToByte toByte) {
    std::vector<uint32_t> codes;
    bool ascii = true;
    for (const char* p = text; *p && ascii; ++p)
        ascii = static_cast<unsigned char>(*p) < 0x80;
    if (ascii || !decodeUtf8(text, codes))
        return String(text);
    String latin1;
    for (const uint32_t code : codes) {
        const uint8_t byte = toByte(code);
        if (byte == 0)
            return String(text);
        latin1.append(char(byte));
    }
    return latin1;
}

} // namespace

String fileNameFor(const char* name) {
    String result;
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        const unsigned char c = *p;
        if (c < 0x20)
            result.appendUtf8(kControlPictures + c);
        else if (c == 0x7F)
            result.appendUtf8(kDeletePicture);
        else if (isReservedInFileName(c))
            result.appendUtf8(c + kFullwidthShift);
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            result.appendUtf8(c + 0x20u); // one letter case, as ASCII letters fold on the system
        else
            result.appendUtf8(c);
    }
    result.append(".vtp");
    return result;
}

String earlierFileNameFor(const char* name) {
    String result;
    for (const char* p = name; *p; ++p)
        result.append(isForbiddenInFileName(static_cast<unsigned char>(*p)) ? '!' : *p);
    result.append(".vtp");
    return result;
}

std::vector<String> earlierFileNamesFor(const char* name) {
    const String current = fileNameFor(name);
    std::vector<String> earlier;
    auto add = [&](String fileName) {
        if (std::strcmp(fileName.text(), current.text()) != 0 &&
            std::none_of(earlier.begin(), earlier.end(), [&](const String& e) {
                return std::strcmp(e.text(), fileName.text()) == 0;
            }))
            earlier.push_back(std::move(fileName));
    };
    add(earlierFileNameFor(name));
    String utf8;
    for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        utf8.appendUtf8(*p);
    add(earlierFileNameFor(utf8.text()));
    return earlier;
}

String storedNameFrom(const char* bytes) {
    return latin1From(bytes, [](uint32_t code) { return code <= 0xFF ? uint8_t(code) : 0; });
}

String nameFromFileName(const char* stem) {
    return latin1From(stem, [](uint32_t code) -> uint8_t {
        if (code > kFullwidthShift && code <= kFullwidthShift + 0x7E &&
            isReservedInFileName(uint8_t(code - kFullwidthShift)))
            return uint8_t(code - kFullwidthShift);
        if (code > kControlPictures && code < kControlPictures + 0x20)
            return uint8_t(code - kControlPictures);
        if (code == kDeletePicture)
            return 0x7F;
        return code <= 0xFF ? uint8_t(code) : 0;
    });
}

String readStoredName(FileSpec& file) {
    char name[kPlayerNameBytes + 1] = {};
    if (file.open(false, FileSpec::Links::Refuse)) {
        file.readBytes(name, std::min(file.size(), kPlayerNameBytes));
        file.close();
    }
    return storedNameFrom(name);
}

namespace {

// A record as a player file holds it.
struct StoredRecord {
    char name[kPlayerNameBytes + 1] = {};
    int32_t score = 0;
    int32_t lesson = 0;
    uint32_t activity = 0;
    std::vector<TestResult> results;
};

// How many results to read from a file of `size` bytes whose count field says `count`: every
// whole result present, and as many more as the count asks for that the file reaches into (a
// last, cut-off one with zeros for its missing bytes), never more than kMostResults. So a
// damaged count can neither hide results that are there nor make us allocate gigabytes.
size_t resultsPresent(int64_t size, int32_t count) {
    const int64_t present = std::max<int64_t>(size - kPlayerHeaderBytes, 0);
    const int64_t whole = present / kTestResultBytes;
    const int64_t reached = (present + kTestResultBytes - 1) / kTestResultBytes;
    const int64_t wanted = std::max(std::clamp<int64_t>(count, 0, reached), whole);
    return size_t(std::min<int64_t>(wanted, kMostResults));
}

// Whether a file of `size` bytes with this header is one a save writes: its length matches its
// count, the count is within bounds and the lesson is one of the course's (or the end of it).
bool isSound(int64_t size, int32_t count, int32_t lesson) {
    return count >= 0 && count <= kMostResults &&
           size == kPlayerHeaderBytes + int64_t(count) * kTestResultBytes &&
           lesson >= kCourseComplete && lesson < kCourseLessonCount;
}

// The newest kMostResults of `results`: a file that came in larger than any player file's (read
// only as far as the bound) is written back within it.
std::vector<TestResult> newest(std::vector<TestResult> results) {
    if (results.size() > size_t(kMostResults))
        results.erase(results.begin(), results.end() - kMostResults);
    return results;
}

// `header` is the file's first 48 bytes and `results` the `count` records after them, with zeros
// wherever the file ended. Throws bad_alloc.
void decodeRecord(const uint8_t* header, const uint8_t* results, size_t count,
                  StoredRecord& record) {
    std::memcpy(record.name, header, kPlayerNameBytes);
    record.score = int32_t(getInteger(header + 32));
    record.lesson = int32_t(getInteger(header + 36));
    record.activity = getInteger(header + 40);
    record.results.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* at = results + i * kTestResultBytes;
        record.results[i] = {getInteger(at),
                             getInteger(at + 4),
                             int32_t(getInteger(at + 8)),
                             int32_t(getInteger(at + 12)),
                             int32_t(getInteger(at + 16)),
                             int32_t(getInteger(at + 20))};
    }
}

// The results held by the whole content of a player file. Throws bad_alloc.
std::vector<TestResult> resultsIn(std::vector<uint8_t> bytes) {
    const int64_t size = int64_t(bytes.size());
    bytes.resize(std::max(bytes.size(), size_t(kPlayerHeaderBytes)), 0);
    const size_t count = resultsPresent(size, int32_t(getInteger(&bytes[44])));
    bytes.resize(std::max(bytes.size(), kPlayerHeaderBytes + count * kTestResultBytes), 0);
    StoredRecord record;
    decodeRecord(bytes.data(), bytes.data() + kPlayerHeaderBytes, count, record);
    return std::move(record.results);
}

bool sameResult(const TestResult& a, const TestResult& b) {
    return a.activity == b.activity && a.finishedAt == b.finishedAt && a.list == b.list &&
           a.correct == b.correct && a.attempted == b.attempted && a.elapsedMs == b.elapsedMs;
}

// The results to write when the file now holds `stored` and this record holds `mine`, of which
// the first `known` were in the file when it was last read or written here. The same child may
// be signed in on two machines, each with its own record in memory: what the other one saved
// meanwhile stays, and this record's new results follow it. When the file no longer begins with
// the known results (deleted and made anew, or damaged), nothing of either side is dropped: the
// results of this record that the file lacks are added at its end.
std::vector<TestResult> merged(std::vector<TestResult> stored, const std::vector<TestResult>& mine,
                               size_t known) {
    const bool extended =
        stored.size() >= known &&
        std::equal(mine.begin(), mine.begin() + std::ptrdiff_t(known), stored.begin(), sameResult);
    std::vector<bool> matched(stored.size(), false);
    for (size_t i = 0; i < mine.size(); ++i) {
        bool found = false;
        if (extended) {
            found = i < known;
        } else {
            for (size_t j = 0; j < matched.size() && !found; ++j) {
                if (!matched[j] && sameResult(stored[j], mine[i])) {
                    matched[j] = found = true;
                }
            }
        }
        if (!found) {
            stored.push_back(mine[i]);
        }
    }
    return stored;
}

} // namespace

bool Player::recordBytes(std::vector<uint8_t>& bytes) const {
    return recordBytes(results_, bytes);
}

bool Player::recordBytes(const std::vector<TestResult>& results,
                         std::vector<uint8_t>& bytes) const {
    try {
        bytes.assign(size_t(kPlayerHeaderBytes) + results.size() * kTestResultBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::memcpy(bytes.data(), name_.text(), size_t(std::min(name_.length(), kPlayerNameBytes)));
    putInteger(&bytes[32], uint32_t(score_));
    putInteger(&bytes[36], uint32_t(lesson_));
    putInteger(&bytes[40], activity_);
    putInteger(&bytes[44], uint32_t(results.size()));
    uint8_t* at = &bytes[kPlayerHeaderBytes];
    for (const TestResult& result : results) {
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

bool Player::store(FileSpec& file) {
    std::vector<TestResult> results;
    bool written = false;
    // A file larger than any player file (a damaged count over a sparse gigabyte) is not read
    // again whole to be merged with: what was read of it at sign-in, with this session's results,
    // replaces it.
    struct stat info {};
    if (::lstat(file.path().text(), &info) == 0 &&
        info.st_size > kPlayerHeaderBytes + int64_t(kMostResults) * kTestResultBytes) {
        try {
            results = newest(results_);
            std::vector<uint8_t> bytes;
            written = recordBytes(results, bytes) &&
                      file.replaceWith(bytes.data(), int32_t(bytes.size()));
        } catch (const std::bad_alloc&) {
            written = false;
        }
    } else {
        written = file.rewriteWith(
            [&](std::vector<uint8_t>& bytes) {
                results = newest(merged(resultsIn(std::move(bytes)), results_, savedCount_));
                return recordBytes(results, bytes);
            },
            // What a whole player file looks like to a network file system's late view; a
            // damaged count only costs a few rereads there.
            [](const std::vector<uint8_t>& bytes) {
                return bytes.size() >= size_t(kPlayerHeaderBytes) &&
                       bytes.size() ==
                           kPlayerHeaderBytes + size_t(getInteger(&bytes[44])) * kTestResultBytes;
            });
    }
    if (written) {
        results_ = std::move(results);
        savedCount_ = results_.size();
    }
    return written;
}

bool Player::storeNew(FileSpec& file) {
    std::vector<uint8_t> bytes;
    if (!recordBytes(bytes) || !file.createWith(bytes.data(), int32_t(bytes.size())))
        return false;
    savedCount_ = results_.size();
    return true;
}

bool Player::load(FileSpec& file) {
    if (!file.open(false, FileSpec::Links::Refuse))
        return false;
    const int32_t size = std::max(file.size(), 0);
    uint8_t header[kPlayerHeaderBytes] = {};
    file.readBytes(header, std::min(size, kPlayerHeaderBytes));
    StoredRecord record;
    try {
        const size_t count = resultsPresent(size, int32_t(getInteger(header + 44)));
        std::vector<uint8_t> results(count * kTestResultBytes, 0);
        file.readBytes(results.data(),
                       int32_t(std::min<int64_t>(std::max(size - kPlayerHeaderBytes, 0),
                                                 int64_t(results.size()))));
        decodeRecord(header, results.data(), count, record);
    } catch (const std::bad_alloc&) {
        decodeRecord(header, nullptr, 0, record);
    }
    file.close();
    damaged_ = !isSound(size, int32_t(getInteger(header + 44)), record.lesson);

    // The stored name wins over the one asked for (its letter case included), unless damage
    // left it empty: the player keeps the name it was opened with and the next save mends it.
    if (record.name[0] != '\0')
        name_ = storedNameFrom(record.name);
    score_ = record.score;
    lesson_ = record.lesson;
    activity_ = record.activity;
    results_ = std::move(record.results);
    savedCount_ = results_.size();
    return true;
}

std::vector<PlayerEntry> listPlayerEntriesIn(const char* folder, bool withTeacher) {
    // What saves cut short left behind goes whenever the folder is looked at, also for players
    // who never save again.
    FileSpec::clearAbandoned(folder);
    std::vector<PlayerEntry> entries;
    scanPlayerFiles(
        folder, [](const char*) { return true; },
        [&](const char* entryName, const char* extension, const char* storedName) {
            PlayerEntry& entry = entries.emplace_back();
            entry.fileName.assign(entryName);
            // A damaged file without a stored name is listed by its file name.
            if (storedName[0] != 0) {
                entry.name = storedNameFrom(storedName);
            } else {
                String stem;
                stem.assign(entryName, int32_t(extension - entryName) - 1);
                entry.name = nameFromFileName(stem.text());
            }
        });
    if (withTeacher)
        entries.emplace_back().name.assign("Teacher");
    // Rows of equal names keep one order from one listing to the next.
    std::sort(entries.begin(), entries.end(), [](const PlayerEntry& a, const PlayerEntry& b) {
        const int32_t byName = a.name.compareForSorting(b.name.text());
        return byName != 0 ? byName < 0 : std::strcmp(a.fileName.text(), b.fileName.text()) < 0;
    });
    return entries;
}

std::vector<String> listPlayersIn(const char* folder, bool withTeacher) {
    std::vector<String> names;
    for (PlayerEntry& entry : listPlayerEntriesIn(folder, withTeacher))
        names.push_back(std::move(entry.name));
    return names;
}

String fileNameStoring(const char* folder, const String& name) {
    String found;
    scanPlayerFiles(
        folder, [](const char*) { return true; },
        [&](const char* entryName, const char*, const char* storedName) {
            // Of several, the same one every time.
            if (name.compareNoCase(storedNameFrom(storedName).text()) == 0 &&
                (found.length() == 0 || std::strcmp(entryName, found.text()) < 0))
                found.assign(entryName);
        });
    return found;
}

std::vector<String> listPlayers(bool withTeacher) {
    return listPlayersIn(gSettings.dataPath().text(), withTeacher);
}

std::vector<PlayerEntry> listPlayerEntries(bool withTeacher) {
    return listPlayerEntriesIn(gSettings.dataPath().text(), withTeacher);
}

bool designatePlayerFile(const FileSpec& folder, const char* fileName, FileSpec& file) {
    if (fileName == nullptr || *fileName == 0 || std::strchr(fileName, '/') != nullptr ||
        std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0)
        return false;
    String path = folder.path();
    path.append('/');
    path.append(fileName);
    file.setFromPath(path.text());
    return true;
}

PlayerFolderLock::PlayerFolderLock(const char* folder) {
    fd_ = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    // The holder only looks for one file and makes it: a turn takes milliseconds.
    constexpr int kTries = 100;
    constexpr useconds_t kPause = 10000;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
            return;
        if (errno != EWOULDBLOCK)
            break;
        ::usleep(kPause);
    }
    ::close(fd_);
    fd_ = -1;
}

PlayerFolderLock::~PlayerFolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}
