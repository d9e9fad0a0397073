// Player files as files: the name a player's file takes and the names earlier versions gave it,
// the stored name read back, the player list scanned from the data folder, and the lock copies of
// the program take turns with when they make a file. What a file holds is read and written by
// the record itself (PlayerRecord.cpp).

#include "players/PlayerFiles.h"

#include "foundation/Alerts.h"
#include "players/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isForbiddenInFileName(unsigned char c) {
    return c < 0x20 || c >= 0x80 || std::strchr("./\\:*?\"<>|", c) != nullptr;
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
// than in one write, and a file it replaces stays whole for whoever has it open. Files are read
// through FileSpec's door: a FIFO carrying a player file's name never holds the scan up, and a
// symbolic link is never followed. False when the folder could not be listed (to its end).
template <typename Wanted, typename Visit>
bool scanPlayerFiles(const char* folder, Wanted wanted, Visit visit) {
    DIR* listing = ::opendir(folder);
    if (listing == nullptr)
        return false;
    std::string path = std::string(folder) + "/";
    const size_t folderLength = path.size();
    std::string name;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr)
            break;
        const char* extension = extensionOf(entry->d_name);
        const bool mayBeFile = entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN;
        if (!mayBeFile || !isPlayerExtension(extension) || !wanted(entry->d_name))
            continue;
        path.resize(folderLength);
        path += entry->d_name;
        if (FileSpec::readStart(path.c_str(), name, size_t(kPlayerNameBytes), true) ==
            FileSpec::Problem::None)
            visit(entry->d_name, extension, name.c_str());
    }
    const bool whole = errno == 0;
    ::closedir(listing);
    return whole;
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

String nameForDisplay(const String& name) {
    std::vector<uint32_t> codes;
    const char* text = name.text();
    if (!decodeUtf8(text, codes)) {
        codes.clear();
        for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            codes.push_back(*p);
    }
    String shown;
    for (const uint32_t code : codes) {
        const bool control = code < 0x20 || (code >= 0x7F && code < 0xA0);
        if (!control && code <= 0xFF) {
            shown.append(char(code));
        } else {
            char mark[16];
            std::snprintf(mark, sizeof mark, "<U+%04X>", unsigned(code));
            shown.append(mark);
        }
    }
    return shown;
}

String readStoredName(FileSpec& file) {
    char name[kPlayerNameBytes + 1] = {};
    if (file.open(false, FileSpec::Links::Refuse)) {
        file.readBytes(name, std::min(file.size(), kPlayerNameBytes));
        file.close();
    }
    return storedNameFrom(name);
}

std::vector<PlayerEntry> listPlayerEntriesIn(const char* folder, bool withTeacher, bool* read) {
    // What saves cut short left behind goes whenever the folder is looked at, also for players
    // who never save again.
    FileSpec::clearAbandoned(folder);
    std::vector<PlayerEntry> entries;
    const bool listed = scanPlayerFiles(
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
    if (read != nullptr)
        *read = listed;
    if (withTeacher)
        entries.emplace_back().name.assign("Teacher");
    // Rows of equal names keep one order from one listing to the next.
    std::sort(entries.begin(), entries.end(), [](const PlayerEntry& a, const PlayerEntry& b) {
        const int32_t byName = a.name.compareForSorting(b.name.text());
        return byName != 0 ? byName < 0 : std::strcmp(a.fileName.text(), b.fileName.text()) < 0;
    });
    for (PlayerEntry& entry : entries)
        entry.shown = nameForDisplay(entry.name);
    // Equal names sort next to each other; a child's row among them says whose file it is.
    for (size_t first = 0; first < entries.size();) {
        size_t end = first + 1;
        while (end < entries.size() &&
               entries[end].shown.compareNoCase(entries[first].shown.text()) == 0)
            ++end;
        for (size_t i = first; end - first > 1 && i < end; ++i) {
            if (entries[i].fileName.length() == 0)
                continue;
            entries[i].shown.append(" (");
            entries[i].shown.append(nameForDisplay(entries[i].fileName));
            entries[i].shown.append(')');
        }
        first = end;
    }
    return entries;
}

std::vector<String> listPlayersIn(const char* folder, bool withTeacher, bool* read) {
    std::vector<String> names;
    for (PlayerEntry& entry : listPlayerEntriesIn(folder, withTeacher, read))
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

std::vector<String> listPlayers(bool withTeacher, bool* read) {
    return listPlayersIn(gSettings.dataPath().text(), withTeacher, read);
}

std::vector<PlayerEntry> listPlayerEntries(bool withTeacher, bool* read) {
    return listPlayerEntriesIn(gSettings.dataPath().text(), withTeacher, read);
}

void warnPlayerListUnread() {
    const FileSpec::Problem problem = FileSpec::problemAt(gSettings.dataPath().text());
    gAlerts.warning("The list of players could not be read: the data folder \"%s\" %s",
                    gSettings.dataPath().text(),
                    problem == FileSpec::Problem::Missing
                        ? "is not there. Please check the folder named in the settings."
                    : problem == FileSpec::Problem::NotAllowed
                        ? "may not be read by this account."
                        : "cannot be reached (the connection to the computer that holds it may "
                          "have been lost). Please check the network and start again.");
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
