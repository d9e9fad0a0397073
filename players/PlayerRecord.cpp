// Reading and writing a player's record: the Player members that turn the record into the bytes
// of its file and back (layout in PlayerFiles.h), and the save that merges this session's
// results with what another machine may have saved to the same file meanwhile. Naming, finding
// and listing the files is PlayerFiles.cpp's part.

#include "players/Player.h"

#include "players/PendingResults.h"
#include "players/PlayerFiles.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/stat.h>

namespace {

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
// results of this record that the file lacks are added at its end. A new result the file holds
// already (merged from its pending file by another machine's save) is not added again: two
// tests never end with all six values the same.
std::vector<TestResult> merged(std::vector<TestResult> stored, const std::vector<TestResult>& mine,
                               size_t known) {
    const bool extended =
        stored.size() >= known &&
        std::equal(mine.begin(), mine.begin() + std::ptrdiff_t(known), stored.begin(), sameResult);
    std::vector<bool> matched(stored.size(), false);
    for (size_t i = 0; i < mine.size(); ++i) {
        bool found = extended && i < known;
        if (found) {
            matched[i] = true;
        }
        for (size_t j = 0; j < matched.size() && !found; ++j) {
            if (!matched[j] && sameResult(stored[j], mine[i])) {
                matched[j] = found = true;
            }
        }
        if (!found) {
            stored.push_back(mine[i]);
            matched.push_back(true);
        }
    }
    return stored;
}

// `results` with each of `pending` it lacks added at its end.
void addMissing(std::vector<TestResult>& results, const std::vector<TestResult>& pending) {
    for (const TestResult& result : pending) {
        if (std::none_of(results.begin(), results.end(),
                         [&](const TestResult& r) { return sameResult(r, result); })) {
            results.push_back(result);
        }
    }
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

bool Player::store(FileSpec& file, const std::vector<TestResult>& pending) {
    std::vector<TestResult> results;
    bool written = false;
    // A file larger than any player file (a damaged count over a sparse gigabyte) is not read
    // again whole to be merged with: what was read of it at sign-in, with this session's results,
    // replaces it.
    struct stat info {};
    if (::lstat(file.path().text(), &info) == 0 &&
        info.st_size > kPlayerHeaderBytes + int64_t(kMostResults) * kTestResultBytes) {
        try {
            results = results_;
            addMissing(results, pending);
            results = newest(std::move(results));
            std::vector<uint8_t> bytes;
            written = recordBytes(results, bytes) &&
                      file.replaceWith(bytes.data(), int32_t(bytes.size()));
        } catch (const std::bad_alloc&) {
            written = false;
        }
    } else {
        written = file.rewriteWith(
            [&](std::vector<uint8_t>& bytes) {
                results = merged(resultsIn(std::move(bytes)), results_, savedCount_);
                addMissing(results, pending);
                results = newest(std::move(results));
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
    // Results on their way into the file are the child's too: shown now, written by the next
    // save (see PendingResults.h).
    try {
        std::vector<TestResult> pending;
        for (const PendingResult& each : readPendingResults(file, true))
            pending.push_back(each.result);
        addMissing(results_, pending);
    } catch (const std::bad_alloc&) {
    }
    return true;
}

void Player::pendUnsaved() {
    if (!dirty_ || unreadable_ || !file_.isFile())
        return;
    try {
        for (size_t i = savedCount_; i < results_.size(); ++i) {
            const TestResult& result = results_[i];
            if (std::any_of(pended_.begin(), pended_.end(),
                            [&](const TestResult& r) { return sameResult(r, result); }))
                continue;
            std::vector<Answer> its;
            for (const Answer& answer : answers_)
                if (answer.finishedAt == result.finishedAt && answer.list == result.list)
                    its.push_back(answer);
            if (writePendingResult(file_, result, its))
                pended_.push_back(result);
        }
    } catch (const std::bad_alloc&) {
        // The save below still carries the results; only the safety net is missing.
    }
}

// Removes the pending files whose result the player file holds now and whose answers the answers
// file holds, unless a save that lost its lock may still undo that.
void Player::settlePending() {
    try {
        FileSpec answersSpec;
        const bool hasAnswers = answersFile(answersSpec);
        std::vector<String> into = {file_.path()};
        if (hasAnswers)
            into.push_back(answersSpec.path());
        std::vector<TestResult> stored;
        std::vector<Answer> answers;
        AnswersRead read = AnswersRead::Missing;
        const bool settled = removeSettled(
            readPendingResults(file_), into,
            [&] {
                std::string bytes;
                if (FileSpec::readStart(file_.path().text(), bytes,
                                        size_t(kPlayerHeaderBytes) +
                                            size_t(kMostResults) * kTestResultBytes) !=
                    FileSpec::Problem::None)
                    return false;
                stored = resultsIn(std::vector<uint8_t>(bytes.begin(), bytes.end()));
                if (hasAnswers)
                    read = readAnswers(answersSpec, answers);
                return true;
            },
            [&](const PendingResult& each) {
                const bool resultKept =
                    std::any_of(stored.begin(), stored.end(),
                                [&](const TestResult& r) { return sameResult(r, each.result); });
                const bool answersKept =
                    each.answers.empty() ||
                    (read == AnswersRead::Read &&
                     std::any_of(answers.begin(), answers.end(), [&](const Answer& a) {
                         return a.finishedAt == each.answers.front().finishedAt &&
                                a.list == each.answers.front().list;
                     }));
                return resultKept && answersKept;
            });
        if (settled)
            pended_.clear();
    } catch (const std::bad_alloc&) {
    }
}
