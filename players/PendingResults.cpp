/*
 * Keeps finished tests as small files beside a player file until they are merged into that
 * player's other files. writePendingResult and writePendingKept build the test line, and
 * writePending adds the header and answer lines and creates the file under a fresh random name.
 * readPendingResults and readPendingKept both go through readPending. readPending lists the folder
 * through a one-folder cache, filters the names with isPendingName, parses each file with
 * parsePending and sorts the tests by finish time. The name format is shared by writePending,
 * isPendingName and the removal functions.
 */
#include "players/PendingResults.h"

#include "players/TextLines.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr std::string_view kHeader = "VT Pending 1\n";
constexpr const char* kSuffix = ".pending";
// Sixteen hex digits hold exactly the 64 bits of one draw in randomPart.
constexpr size_t kRandomLength = 16;
// A test of 22 answers takes about a kilobyte; a larger file is none of ours.
constexpr size_t kMostBytes = 256 << 10;

std::string folderOf(const FileSpec& file) {
    const std::string path = file.path().text();
    const size_t slash = path.rfind('/');
    // A player file at the root, such as "/x.vtp", gives slash 0 and so the folder "/", not the
    // empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool parseResult(std::string_view line, TestResult& result) {
    // The line begins with its letter. Each turn skips past the next tab, so the letter is passed
    // over and the six numbers land in fields 0–5 in the order writePendingResult writes them.
    std::string_view fields[6];
    for (std::string_view& field : fields) {
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos)
            return false;
        line.remove_prefix(tab + 1);
        field = line.substr(0, line.find('\t'));
    }
    // After the sixth field no tab may remain, so a line with seven fields fails, as does one with
    // five.
    return line.find('\t') == std::string_view::npos && parseNumber(fields[0], result.activity) &&
           parseNumber(fields[1], result.finishedAt) && parseNumber(fields[2], result.list) &&
           parseNumber(fields[3], result.correct) && parseNumber(fields[4], result.attempted) &&
           parseNumber(fields[5], result.elapsedMs);
}

// What a pending file holds: a built-in test's result (`letter` 'R') or a kept test ('K').
struct PendingTest {
    // Stays 0 until the first test line is read. parsePending uses it both to take only that first
    // line and to reject a file without one.
    char letter = 0;
    TestResult result;
    KeptTest kept;
    std::vector<Answer> answers;

    // Gives the sort in readPending one time to compare, whatever the test's kind.
    uint32_t finishedAt() const { return letter == 'K' ? kept.finishedAt : result.finishedAt; }
};

// The pending test in `text`; false for a file that is not one whole.
bool parsePending(std::string_view text, PendingTest& pending) {
    // A file that does not end in LF is taken as cut short and holds nothing. readPending passes
    // only non-empty text, so back() always has a character.
    if (text.substr(0, kHeader.size()) != kHeader || text.back() != '\n')
        return false;
    text.remove_prefix(kHeader.size());
    while (!text.empty()) {
        // Since the text ends in LF, find always succeeds and each line is taken without its LF.
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::string_view letter = line.substr(0, 2);
        // Once a test line is taken, later R or K lines match neither branch and are ignored, like
        // any unknown line.
        if ((letter == "R\t" || letter == "K\t") && pending.letter == 0) {
            pending.letter = line[0];
            if (!(pending.letter == 'R' ? parseResult(line, pending.result)
                                        : parseKeptTestLine(line.substr(2), pending.kept)))
                return false;
        } else if (letter == "A\t") {
            Answer answer;
            // One bad answer line makes the whole file hold nothing.
            if (!parseAnswerLine(line.substr(2), answer))
                return false;
            pending.answers.push_back(std::move(answer));
        }
    }
    if (pending.letter == 'K') {
        // A kept test's answers are its own, as the kept-tests file reads them.
        for (Answer& answer : pending.answers) {
            answer.finishedAt = pending.kept.finishedAt;
            answer.list = 0;
        }
        // Moved into the kept test, so only a result test still carries `answers` after this.
        pending.kept.answers = std::move(pending.answers);
        pending.answers.clear();
    }
    return pending.letter != 0;
}

std::string randomPart() {
    // Seeded once and shared by every call in the run, so each name takes a new draw.
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string part;
    // Each digit takes the lowest four bits left in the draw, lowest first, and 16 digits use all
    // 64 bits.
    for (uint64_t bits = random(); part.size() < kRandomLength; bits >>= 4)
        part += kDigits[bits & 15];
    return part;
}

// The names of the pending files of `folder`. A reader that looks at many players in a row (the
// progress window, the report) lists the folder once, as long as the folder has not changed
// (its modification time); a save always lists it anew.
std::vector<std::string> pendingNamesIn(const std::string& folder, bool recentWillDo) {
    // Only one folder's listing is cached at a time; a listing of another folder replaces it.
    static std::string cachedFolder;
    static timespec cachedTime{};
    static std::vector<std::string> cachedNames;
    struct stat info {};
    // When stat fails there is no time to compare, so the folder is listed and nothing is cached.
    const bool known = ::stat(folder.c_str(), &info) == 0;
    if (recentWillDo && known && folder == cachedFolder &&
        info.st_mtim.tv_sec == cachedTime.tv_sec && info.st_mtim.tv_nsec == cachedTime.tv_nsec)
        return cachedNames;
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr)
        return names;
    // Names are matched against the pending form of any player, so one cached listing serves every
    // player file in the folder.
    while (const dirent* entry = ::readdir(listing))
        if (isPendingName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    // Sorted by name; the stable sort in readPending keeps this order among tests with the same
    // finish time.
    std::sort(names.begin(), names.end());
    if (known) {
        cachedFolder = folder;
        cachedTime = info.st_mtim;
        cachedNames = names;
    }
    return names;
}

template <typename Visit>
void eachPendingFile(const FileSpec& playerFile, bool recentWillDo, Visit visit) {
    const std::string folder = folderOf(playerFile);
    // This is where the folder-wide listing is narrowed to this player's own files.
    for (const std::string& name : pendingNamesIn(folder, recentWillDo))
        if (isPendingName(name.c_str(), playerFile.name()))
            visit(folder + "/" + name);
}

// Writes a new pending file beside `playerFile` holding `testLine` (LF ended) and `answers`.
bool writePending(const FileSpec& playerFile, const std::string& testLine,
                  const std::vector<Answer>& answers) {
    std::string text(kHeader);
    text += testLine;
    for (const Answer& answer : answers) {
        text += "A\t";
        appendAnswerLine(text, answer);
    }
    // A name nobody has: tried again in the one case in 2^64 where somebody has.
    for (int tries = 0; tries < 3; ++tries) {
        FileSpec file;
        const std::string path =
            folderOf(playerFile) + "/." + playerFile.name() + "." + randomPart() + kSuffix;
        file.setFromPath(path.c_str());
        if (file.createWith(text.data(), int32_t(text.size())))
            return true;
        // A failed create with no file at that name is not a name clash, so trying another name
        // would not help.
        if (!file.exists())
            return false;
    }
    return false;
}

// Every whole pending file of the player file at `playerFile` and its test, oldest first.
std::vector<std::pair<String, PendingTest>> readPending(const FileSpec& playerFile,
                                                        bool recentWillDo) {
    std::vector<std::pair<String, PendingTest>> pending;
    eachPendingFile(playerFile, recentWillDo, [&](const std::string& path) {
        std::string text;
        PendingTest read;
        // Files that cannot be read, are empty or do not parse as a whole test are passed over and
        // stay where they are.
        if (FileSpec::readStart(path.c_str(), text, kMostBytes) == FileSpec::Problem::None &&
            !text.empty() && parsePending(text, read))
            pending.emplace_back(String(path.c_str()), std::move(read));
    });
    // Oldest first, as the files keep their tests.
    std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) {
        return a.second.finishedAt() < b.second.finishedAt();
    });
    return pending;
}

} // namespace

bool isPendingName(const char* entry, const char* playerFileName) {
    const size_t length = std::strlen(entry);
    const size_t suffix = std::strlen(kSuffix);
    // 27 is the shortest possible name: the leading dot, a one-character player name, a dot, 16
    // digits and ".pending" (8).
    if (entry[0] != '.' || length < suffix + kRandomLength + 3 ||
        std::strcmp(entry + length - suffix, kSuffix) != 0)
        return false;
    const char* random = entry + length - suffix - kRandomLength;
    for (size_t i = 0; i < kRandomLength; ++i)
        if (std::strchr("0123456789abcdef", random[i]) == nullptr || random[i] == 0)
            return false;
    if (random[-1] != '.')
        return false;
    if (playerFileName == nullptr)
        return true;
    const size_t nameLength = std::strlen(playerFileName);
    // For ".p.vtp.<16 digits>.pending" (31 bytes), random is at 31 − 8 − 16 = 7. Subtracting the
    // two dots gives 5, the length of "p.vtp", which must then match exactly and case-sensitively.
    return size_t(random - 2 - entry) == nameLength &&
           std::strncmp(entry + 1, playerFileName, nameLength) == 0;
}

bool writePendingResult(const FileSpec& playerFile, const TestResult& result,
                        const std::vector<Answer>& answers) {
    std::string line = "R";
    // int64_t holds every uint32_t and int32_t value exactly, so one loop prints all six fields.
    for (const int64_t field :
         {int64_t(result.activity), int64_t(result.finishedAt), int64_t(result.list),
          int64_t(result.correct), int64_t(result.attempted), int64_t(result.elapsedMs)}) {
        line += '\t';
        line += std::to_string(field);
    }
    line += '\n';
    return writePending(playerFile, line, answers);
}

bool writePendingKept(const FileSpec& playerFile, const KeptTest& test) {
    std::string line = "K\t";
    appendKeptTestLine(line, test);
    return writePending(playerFile, line, test.answers);
}

std::vector<PendingResult> readPendingResults(const FileSpec& playerFile, bool recentWillDo) {
    std::vector<PendingResult> results;
    // Each call reads and parses every pending file of the player, of both kinds, and keeps only
    // the tests with its own letter.
    for (auto& [path, test] : readPending(playerFile, recentWillDo))
        if (test.letter == 'R')
            results.push_back({std::move(path), test.result, std::move(test.answers)});
    return results;
}

std::vector<PendingKept> readPendingKept(const FileSpec& playerFile, bool recentWillDo) {
    std::vector<PendingKept> kept;
    for (auto& [path, test] : readPending(playerFile, recentWillDo))
        if (test.letter == 'K')
            kept.push_back({std::move(path), std::move(test.kept)});
    return kept;
}

void removePendingFile(const String& path) {
    FileSpec file;
    // Only a regular file is removed; anything else found under that name stays.
    if (file.setFromPath(path.text()) && file.isFile())
        file.remove();
}

void removePendingResults(const FileSpec& playerFile) {
    // recentWillDo is false, so removal works from a fresh listing rather than a cached one.
    eachPendingFile(playerFile, false,
                    [](const std::string& path) { removePendingFile(String(path.c_str())); });
}
