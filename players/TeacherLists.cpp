/*
 * Reads and writes the teacher's list files: a text head (header, size and check, name, language,
 * time saved, word count), one line per word, then the raw media bytes. teacherListFileBytes
 * builds those bytes and parseTeacherList takes them apart, checking the size and hash before
 * anything reaches the caller's list. listTeacherLists reads only the head of each file through
 * parseHead, while loadTeacherList reads and parses the whole file. saveTeacherList creates a file
 * under a fresh key, or rewrites an existing one only while that file's check still equals the
 * list's fingerprint, the check of the bytes it was last read from or saved as. LineReader, Head
 * and parseHead are shared by every reader.
 */
#include "players/TeacherLists.h"

#include "foundation/Clock.h"
#include "players/Answers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string_view>
#include <sys/random.h>

const char* const kTeacherListExtension = ".vtlist";

namespace {

// The first line must equal this exactly; any other first line fails parseHead, so the file is
// named as damaged.
constexpr std::string_view kHeader = "VT List 1";
// The header lines up to the word count fit well within this (a name escapes to 160 bytes at
// most), so the panel reads no more of a file than this.
constexpr int32_t kHeadBytes = 1024;
// 50 words with a picture and two sounds at their largest stay far below this.
constexpr int32_t kMostFileBytes = 256 << 20;
// The key's length in hex digits: newKey draws half as many random bytes and writes two digits for
// each, so 8 bytes give a 16-character key.
constexpr int32_t kKeyBytes = 16;

const char kHexDigits[] = "0123456789abcdef";

// The 64-bit FNV-1a hash that the header names: each byte is XORed in and then multiplied, so byte
// order matters. Bytes are taken as unsigned, so Latin-1 bytes above 127 hash the same whether
// char is signed or not.
uint64_t checkOf(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Always 16 lowercase digits, zero-padded and filled from the right one nibble at a time: 0xab
// gives fourteen zeros then "ab". The fixed width lets parseHead demand exactly 16 characters and
// lets checks be compared as strings.
std::string hexOf(uint64_t value) {
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[size_t(i)] = kHexDigits[value & 0xF];
    return text;
}

// The whole field must be a number: a leading sign is refused, "12x" fails because the end must
// reach the field's end, and an empty field or a value too large for Number fails too.
template <typename Number> bool parseNumber(std::string_view field, Number& value) {
    if (field.empty() || field[0] == '+' || field[0] == '-')
        return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

// Reads LF-ended lines off the front of a text; a piece without its LF is no line.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : text_(text) {}
    // A last piece with no LF is left unread, so a file cut mid-line fails instead of yielding a
    // short line. A CR before the LF stays part of the line.
    bool next(std::string_view& line) {
        const size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos)
            return false;
        line = text_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    // "X<TAB>value": the value of a line that starts with `tag`.
    bool field(char tag, std::string_view& value) {
        std::string_view line;
        // Both the tag and the tab are required; "N<TAB>" with nothing after it gives an empty
        // value.
        if (!next(line) || line.size() < 2 || line[0] != tag || line[1] != '\t')
            return false;
        value = line.substr(2);
        return true;
    }
    // The position just past the last line taken; after the "M" line it is where the media bytes
    // begin.
    size_t offset() const { return at_; }

  private:
    std::string_view text_;
    size_t at_ = 0;
};

// There is always at least one field: n tabs give n + 1 fields, and empty ones are kept, so
// "a<TAB><TAB>b" gives three and "" gives one empty field.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t from = 0;;) {
        const size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
        if (tab == std::string_view::npos)
            return fields;
        from = tab + 1;
    }
}

// Only lowercase letters and digits, 1 to 64 of them, so a key cannot hold '/' or '.', and the
// path designateList builds always stays directly inside the folder.
bool validKey(std::string_view key) {
    return !key.empty() && key.size() <= 64 && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::string fileNameOf(const std::string& key) {
    return key + kTeacherListExtension;
}

// Only names the file and does not open it; false for an invalid key or when setFromPath left no
// path.
bool designateList(const FileSpec& folder, const std::string& key, FileSpec& file) {
    if (!validKey(key))
        return false;
    String path = folder.path();
    path.append('/');
    path.append(fileNameOf(key).c_str());
    file.setFromPath(path.text());
    return file.path().length() > 0;
}

// The head of a list file: everything the panel shows, and what tells a file cut short.
struct Head {
    // Held in 64 bits, so a C line with a size past 32 bits still parses and then fails the
    // comparison with the real size.
    int64_t fileBytes = 0;
    std::string check;
    TeacherListEntry entry;
};

// The lines must come in the fixed order header, C, N, L, S, K; any missing, misplaced or
// out-of-range value fails the whole head. Capping the word count at kMostListWords bounds the
// vector parseTeacherList allocates from it.
bool parseHead(LineReader& lines, Head& head) {
    std::string_view line, value;
    if (!lines.next(line) || line != kHeader || !lines.field('C', value))
        return false;
    // The C value must be exactly two fields, the size and a 16-digit check.
    const auto checkFields = splitTabs(value);
    if (checkFields.size() != 2 || !parseNumber(checkFields[0], head.fileBytes) ||
        checkFields[1].size() != 16)
        return false;
    head.check = checkFields[1];
    TeacherListEntry& entry = head.entry;
    std::string_view language, savedAt, count;
    if (!lines.field('N', value) || !unescapeField(value, entry.name, true) ||
        entry.name.size() > size_t(kMostListNameBytes) || !lines.field('L', language) ||
        !isListLanguage(std::string(language)) || !lines.field('S', savedAt) ||
        !parseNumber(savedAt, entry.savedAt) || !lines.field('K', count) ||
        !parseNumber(count, entry.wordCount) || entry.wordCount > kMostListWords)
        return false;
    entry.language = language;
    return true;
}

// Exactly five fields after "W<TAB>": word, sentence, then the picture, word sound and sentence
// sound sizes in that order. The word must not be empty, and each size is capped at
// kMostListMediaBytes.
bool parseWordLine(std::string_view line, ListWord& word, int32_t (&sizes)[3]) {
    if (line.size() < 2 || line[0] != 'W' || line[1] != '\t')
        return false;
    const auto fields = splitTabs(line.substr(2));
    if (fields.size() != 5 || !unescapeField(fields[0], word.word, true) ||
        !unescapeField(fields[1], word.sentence, true) || word.word.empty() ||
        word.word.size() > size_t(kMostListWordBytes) ||
        word.sentence.size() > size_t(kMostListSentenceBytes))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!parseNumber(fields[size_t(2 + i)], sizes[i]) || sizes[i] > kMostListMediaBytes)
            return false;
    return true;
}

// Reads the designated file whole (or its first `most` bytes); false when it cannot be read.
bool readFile(FileSpec& file, int32_t most, std::string& bytes, int32_t& size) {
    if (!file.open(false, FileSpec::Links::Refuse))
        return false;
    // size is the whole file's size even when fewer bytes are read, so callers can compare it with
    // the C line's size or with kMostFileBytes.
    size = file.size();
    try {
        // An allocation too large to make throws; it is caught here, and the file is closed before
        // reporting failure.
        bytes.resize(size_t(std::min(size, most)));
    } catch (const std::bad_alloc&) {
        file.close();
        return false;
    }
    file.readBytes(bytes.data(), int32_t(bytes.size()));
    file.close();
    return true;
}

std::string newKey() {
    unsigned char random[kKeyBytes / 2] = {};
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) {
        // Without the system's randomness the time and the process keep keys apart.
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(randomBelow(256));
    }
    std::string key;
    // Each byte becomes two digits, high nibble first: 0x3c gives "3c".
    for (const unsigned char byte : random) {
        key += kHexDigits[byte >> 4];
        key += kHexDigits[byte & 0xF];
    }
    return key;
}

// The check a file's bytes carry in their C line; empty when there is none.
std::string checkIn(std::string_view bytes) {
    LineReader lines(bytes);
    Head head;
    return parseHead(lines, head) ? head.check : std::string();
}

} // namespace

// The body is built first because the C line's check covers exactly it. The size then has to count
// its own digits: with fixed = 98, total goes 99, then 100 (98 + 2 is not 99), then 101 (98 + 3 is
// not 100), and stops at 101 = 98 + 3.
std::string teacherListFileBytes(const TeacherList& list) {
    std::string body = "N\t";
    appendEscaped(body, list.name, true);
    body += "\nL\t" + list.language + "\nS\t" + std::to_string(list.savedAt) + "\nK\t" +
            std::to_string(list.words.size()) + '\n';
    for (const ListWord& word : list.words) {
        body += "W\t";
        appendEscaped(body, word.word, true);
        body += '\t';
        appendEscaped(body, word.sentence, true);
        // The sizes come in the same order as the media are appended after the "M" line, which is
        // the only way the reader can split them.
        for (const std::string* media : {&word.picture, &word.wordSound, &word.sentenceSound})
            body += '\t' + std::to_string(media->size());
        body += '\n';
    }
    // The media follow "M" back to back with no separators; only the sizes on the word lines mark
    // where each one ends.
    body += "M\n";
    for (const ListWord& word : list.words)
        body += word.picture + word.wordSound + word.sentenceSound;
    // The size counts its own digits: find the number of digits that agrees with itself.
    const std::string check = hexOf(checkOf(body));
    const size_t fixed = kHeader.size() + 1 + 2 + 1 + check.size() + 1 + body.size();
    size_t total = fixed + 1;
    while (fixed + std::to_string(total).size() != total)
        total = fixed + std::to_string(total).size();
    std::string bytes(kHeader);
    bytes += "\nC\t" + std::to_string(total) + '\t' + check + '\n';
    bytes += body;
    return bytes;
}

// Every check runs before `list` is touched, so a damaged file leaves the caller's list exactly as
// it was.
bool parseTeacherList(const std::string& bytes, TeacherList& list) {
    LineReader lines(bytes);
    Head head;
    std::string_view line;
    // The check covers everything after the C line (the second line).
    const size_t afterCheck = bytes.find('\n', bytes.find('\n') + 1);
    // The recorded size must equal the byte count exactly, and the hash is taken over everything
    // after the second line, as teacherListFileBytes computed it.
    if (!parseHead(lines, head) || head.fileBytes != int64_t(bytes.size()) ||
        afterCheck == std::string::npos ||
        hexOf(checkOf(std::string_view(bytes).substr(afterCheck + 1))) != head.check)
        return false;
    // The word count is already capped by parseHead, so this allocation is bounded.
    std::vector<ListWord> words(size_t(head.entry.wordCount));
    std::vector<int32_t> sizes;
    for (ListWord& word : words) {
        int32_t wordSizes[3] = {};
        if (!lines.next(line) || !parseWordLine(line, word, wordSizes))
            return false;
        // The sizes are kept flat, three per word, in the order the media loop below consumes
        // them.
        sizes.insert(sizes.end(), std::begin(wordSizes), std::end(wordSizes));
    }
    if (!lines.next(line) || line != "M")
        return false;
    size_t at = lines.offset();
    auto media = sizes.begin();
    for (ListWord& word : words) {
        for (std::string* part : {&word.picture, &word.wordSound, &word.sentenceSound}) {
            const auto size = size_t(*media++);
            // Written as a subtraction so a huge size cannot overflow at + size; at never passes
            // bytes.size() here.
            if (bytes.size() - at < size)
                return false;
            part->assign(bytes, at, size);
            at += size;
        }
    }
    if (at != bytes.size())
        return false;
    list.name = std::move(head.entry.name);
    list.language = std::move(head.entry.language);
    list.savedAt = head.entry.savedAt;
    list.words = std::move(words);
    // The check as read from the file, the same string checkIn returns, so a later save can
    // compare the two.
    list.fingerprint = head.check;
    return true;
}

// File names are gathered and sorted before any file is opened; the stable sort by savedAt
// afterwards then keeps lists saved at the same moment in name order. A name with invalid key
// characters fails designateList and is reported as damaged.
std::vector<TeacherListEntry> listTeacherLists(const FileSpec& dataFolder,
                                               std::vector<String>* damaged) {
    std::vector<TeacherListEntry> entries;
    std::vector<std::string> names;
    // Only the names are read here; every file is then opened through the door.
    if (DIR* listing = ::opendir(dataFolder.path().text())) {
        const size_t extensionBytes = std::strlen(kTeacherListExtension);
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view name(entry->d_name);
            if (name.size() > extensionBytes &&
                name.substr(name.size() - extensionBytes) == kTeacherListExtension)
                names.emplace_back(name);
        }
        ::closedir(listing);
    }
    std::sort(names.begin(), names.end());
    FileSpec file;
    std::string bytes;
    for (const std::string& name : names) {
        const std::string key = name.substr(0, name.size() - std::strlen(kTeacherListExtension));
        Head head;
        int32_t size = 0;
        // Only the first kHeadBytes are read, but size is the whole file's size; a mismatch with
        // the C line's size marks a file cut short.
        bool read = designateList(dataFolder, key, file) && readFile(file, kHeadBytes, bytes, size);
        if (read) {
            LineReader lines(bytes);
            read = parseHead(lines, head) && head.fileBytes == size;
        }
        if (!read) {
            if (damaged != nullptr)
                damaged->emplace_back(name.c_str());
            continue;
        }
        head.entry.key = key;
        entries.push_back(std::move(head.entry));
    }
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const TeacherListEntry& a, const TeacherListEntry& b) { return a.savedAt > b.savedAt; });
    return entries;
}

// A file larger than kMostFileBytes is refused, because only that many bytes were read; running
// out of memory while parsing counts as a damaged file. list.key is set only on success.
bool loadTeacherList(const FileSpec& dataFolder, const std::string& key, TeacherList& list) {
    FileSpec file;
    std::string bytes;
    int32_t size = 0;
    if (!designateList(dataFolder, key, file) || !readFile(file, kMostFileBytes, bytes, size) ||
        size > kMostFileBytes)
        return false;
    try {
        if (!parseTeacherList(bytes, list))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    list.key = key;
    return true;
}

// The work is done on a copy, so `list` gains its new savedAt and fingerprint (and key) only once
// the bytes are on disc.
ListSaved saveTeacherList(const FileSpec& dataFolder, TeacherList& list) {
    TeacherList saved = list;
    saved.savedAt = nowPacked();
    std::string bytes;
    try {
        bytes = teacherListFileBytes(saved);
    } catch (const std::bad_alloc&) {
        return ListSaved::Failed;
    }
    if (bytes.size() > size_t(kMostFileBytes))
        return ListSaved::Failed;
    // The fingerprint to remember is read back from the new bytes, exactly as a later checkIn on
    // the file will see it.
    const std::string check = checkIn(bytes);
    FileSpec file;
    // A list with no fingerprint was never read from a file or saved, so it is created, not
    // rewritten.
    if (list.key.empty() || list.fingerprint.empty()) {
        // A new list: a new key, made with an exclusive create, so it never meets another.
        for (int attempt = 0; attempt < 4; ++attempt) {
            // The first attempt keeps a key the list already has; after that, and always when
            // there is no key, a fresh one is drawn, for up to four tries.
            saved.key = list.key.empty() || attempt > 0 ? newKey() : list.key;
            if (!designateList(dataFolder, saved.key, file))
                return ListSaved::Failed;
            // Creation fails when a file of that name exists, and another key is then tried; a
            // failure that leaves no file means the write itself failed.
            if (file.createWith(bytes.data(), int32_t(bytes.size()))) {
                list.key = saved.key;
                list.savedAt = saved.savedAt;
                list.fingerprint = check;
                return ListSaved::Saved;
            }
            if (!file.exists())
                return ListSaved::Failed;
        }
        return ListSaved::Failed;
    }
    if (!designateList(dataFolder, list.key, file))
        return ListSaved::Failed;
    if (!file.exists())
        return ListSaved::DeletedMeanwhile;
    if (!file.isFile())
        return ListSaved::Failed;
    bool changed = false;
    // The first function writes only while the file still carries the fingerprint; on a mismatch
    // it sets `changed` and writes nothing. The second function accepts current bytes only when
    // their head parses and their size matches the C line.
    const bool written = file.rewriteWith(
        [&](std::vector<uint8_t>& current) {
            const std::string_view held(reinterpret_cast<const char*>(current.data()),
                                        current.size());
            if (checkIn(held) != list.fingerprint) {
                changed = true;
                return false;
            }
            current.assign(bytes.begin(), bytes.end());
            return true;
        },
        // A file another machine has just replaced may be seen cut short for a moment.
        [](const std::vector<uint8_t>& current) {
            const std::string_view held(reinterpret_cast<const char*>(current.data()),
                                        current.size());
            LineReader lines(held);
            Head head;
            return parseHead(lines, head) && head.fileBytes == int64_t(held.size());
        });
    if (written) {
        list.savedAt = saved.savedAt;
        list.fingerprint = check;
        return ListSaved::Saved;
    }
    if (changed)
        return ListSaved::ChangedMeanwhile;
    // When the rewrite failed without a mismatch, a missing file means someone deleted the list
    // meanwhile.
    return file.problem() == FileSpec::Problem::Missing ? ListSaved::DeletedMeanwhile
                                                        : ListSaved::Failed;
}

// An invalid key gives false; a file that is already gone counts as deleted.
bool deleteTeacherList(const FileSpec& dataFolder, const std::string& key) {
    FileSpec file;
    if (!designateList(dataFolder, key, file))
        return false;
    return !file.exists() || file.remove();
}
