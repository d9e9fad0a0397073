#include "players/KeptTests.h"

#include "foundation/Alerts.h"
#include "players/PendingResults.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/TextLines.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace {

constexpr std::string_view kHeaderStart = "VT Kept ";
constexpr int32_t kVersion = 1;
constexpr const char* kExtension = ".kept";
// As for the answers: far more than a class fills in years, and a stray larger file is not read.
constexpr int32_t kMostFileBytes = 64 << 20;
constexpr size_t kTestFields = 7; // after the letter
constexpr size_t kAnswerFields = 4;

constexpr const char* kKindNames[] = {"list", "retest", "practice"};

bool parseKind(std::string_view field, KeptKind& kind) {
    for (size_t i = 0; i < std::size(kKindNames); ++i) {
        if (field == kKindNames[i]) {
            kind = KeptKind(i);
            return true;
        }
    }
    return false;
}

bool parseTest(std::string_view line, KeptTest& test) {
    return line.substr(0, 2) == "T\t" && parseKeptTestLine(line.substr(2), test);
}

bool parseAnswer(std::string_view line, Answer& answer) {
    std::string_view fields[kAnswerFields];
    if (splitFields(line, fields, kAnswerFields) != kAnswerFields || fields[0] != "A" ||
        (fields[1] != "0" && fields[1] != "1"))
        return false;
    answer.right = fields[1] == "1";
    return unescapeField(fields[2], answer.word) && unescapeField(fields[3], answer.typed);
}

// The tests in the whole text of a kept-tests file. A damaged answer line is left out; any other
// damaged line may be what is left of a test line, so the answer lines after it, until the next
// whole test line, are left out too rather than given to the test before it. Throws bad_alloc.
KeptRead parseKeptTests(std::string_view text, std::vector<KeptTest>& tests) {
    tests.clear();
    bool inTest = false;
    const int32_t version =
        eachRecordLine(text, kHeaderStart, kVersion, [&](std::string_view line) {
            KeptTest test;
            Answer answer;
            if (parseTest(line, test)) {
                tests.push_back(std::move(test));
                inTest = true;
            } else if (parseAnswer(line, answer)) {
                if (inTest) {
                    answer.finishedAt = tests.back().finishedAt;
                    tests.back().answers.push_back(std::move(answer));
                }
            } else if (line.substr(0, 2) != "A\t") {
                inTest = false;
            }
        });
    if (version == 0)
        return KeptRead::Damaged;
    return version == kVersion ? KeptRead::Read : KeptRead::Unreadable;
}

} // namespace

bool parseKeptTestLine(std::string_view line, KeptTest& test) {
    std::string_view fields[kTestFields];
    return splitFields(line, fields, kTestFields) == kTestFields &&
           parseNumber(fields[0], test.finishedAt) && parseKind(fields[1], test.kind) &&
           unescapeField(fields[2], test.listKey) && unescapeField(fields[3], test.listName) &&
           parseNumber(fields[4], test.correct) && parseNumber(fields[5], test.attempted) &&
           parseNumber(fields[6], test.elapsedMs);
}

void appendKeptTestLine(std::string& text, const KeptTest& test) {
    text += std::to_string(test.finishedAt);
    text += '\t';
    text += keptKindName(test.kind);
    text += '\t';
    appendEscaped(text, test.listKey);
    text += '\t';
    appendEscaped(text, test.listName);
    for (const int64_t number :
         {int64_t(test.correct), int64_t(test.attempted), int64_t(test.elapsedMs)}) {
        text += '\t';
        text += std::to_string(number);
    }
    text += '\n';
}

bool sameKeptTest(const KeptTest& a, const KeptTest& b) {
    return a.finishedAt == b.finishedAt && a.kind == b.kind && a.listKey == b.listKey;
}

void addMissingKept(std::vector<KeptTest>& tests, const std::vector<KeptTest>& more) {
    for (const KeptTest& test : more)
        if (std::none_of(tests.begin(), tests.end(),
                         [&](const KeptTest& t) { return sameKeptTest(t, test); }))
            tests.push_back(test);
}

const char* keptKindName(KeptKind kind) {
    return kKindNames[size_t(kind)];
}

String keptFileNameFor(const char* playerFileName) {
    return fileNameBeside(playerFileName, kExtension);
}

KeptRead readKeptTests(FileSpec& file, std::vector<KeptTest>& tests) {
    return readRecordFile<KeptRead>(file, kMostFileBytes, tests, parseKeptTests);
}

std::string keptTestsText(const std::vector<KeptTest>& tests) {
    std::string text = headerLine(kHeaderStart, kVersion);
    for (const KeptTest& test : tests) {
        text += "T\t";
        appendKeptTestLine(text, test);
        for (const Answer& answer : test.answers) {
            text += answer.right ? "A\t1\t" : "A\t0\t";
            appendEscaped(text, answer.word);
            text += '\t';
            appendEscaped(text, answer.typed);
            text += '\n';
        }
    }
    return text;
}

bool appendKeptTests(FileSpec& file, const std::vector<KeptTest>& tests) {
    return rewriteLines(file, kMostFileBytes, [&](std::string_view current, std::string& text) {
        std::vector<KeptTest> all;
        if (parseKeptTests(current, all) == KeptRead::Unreadable)
            return false;
        addMissingKept(all, tests);
        text = keptTestsText(all);
        return true;
    });
}

bool appendKeptTest(FileSpec& file, const KeptTest& test) {
    try {
        return appendKeptTests(file, {test});
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// ---- The player's kept tests

bool Player::fileBeside(const char* name, FileSpec& file) const {
    if (!file_.exists())
        return false;
    FileSpec folder;
    folder.setFrom(&file_);
    folder.parent();
    // Exactly this name: beside "Anna.vtp" a twin "anna.vtp" has "anna.answers", and a lookup
    // that ignored letter case would hand Anna's files to it.
    return designatePlayerFile(folder, name, file) && file.path().length() > 0 &&
           file.path().compareNoCase(file_.path().text()) != 0;
}

bool Player::keptFile(FileSpec& file) const {
    return fileBeside(keptFileNameFor(file_.name()).text(), file);
}

bool Player::keepTest(const KeptTest& test) {
    try {
        keptUnsaved_.push_back(test);
    } catch (const std::bad_alloc&) {
        return false;
    }
    keptFailureTold_ = false;
    return isTeacher() || saveKept(true);
}

bool Player::saveKept(bool tell) {
    // Only a save that brings a test merges the pending ones: a read (the progress window signs
    // the child in and out) writes nothing.
    if (isTeacher() || keptUnsaved_.empty())
        return true;
    try {
        FileSpec file;
        // Each new test first goes into a pending file of its own: whatever happens to the save
        // below (a save of another machine's that lost its lock landing over it, the program
        // ending before the next save), it is not lost: the next kept test of this player, on
        // any machine, brings it in with its own.
        std::vector<KeptTest> tests;
        if (file_.isFile()) {
            for (PendingKept& each : readPendingKept(file_))
                tests.push_back(std::move(each.test));
            for (const KeptTest& test : keptUnsaved_)
                if (std::none_of(tests.begin(), tests.end(),
                                 [&](const KeptTest& t) { return sameKeptTest(t, test); }))
                    writePendingKept(file_, test);
        }
        addMissingKept(tests, keptUnsaved_);
        // A save whose lock another machine took away (this one paused past the wait) tries once
        // more: the lock is free again by then.
        if (file_.isFile() && keptFile(file) &&
            (appendKeptTests(file, tests) ||
             (file.problem() == FileSpec::Problem::Busy && appendKeptTests(file, tests)))) {
            keptUnsaved_.clear();
            keptFailureTold_ = false;
            settleKept(file);
            return true;
        }
    } catch (const std::bad_alloc&) {
    }
    // Without a player file the record's own warning has said that nothing is kept.
    if (tell && file_.isFile() && !keptFailureTold_) {
        keptFailureTold_ = true;
        gAlerts.warning("The result of \"%s\" on this list could not be saved in the data folder.",
                        name_.text());
    }
    return false;
}

// Removes the pending files of the kept tests the kept-tests file `file` holds now.
void Player::settleKept(FileSpec& file) {
    std::vector<KeptTest> stored;
    removeSettled(
        readPendingKept(file_), {file.path()},
        [&] { return readKeptTests(file, stored) == KeptRead::Read; },
        [&](const PendingKept& each) {
            return std::any_of(stored.begin(), stored.end(),
                               [&](const KeptTest& t) { return sameKeptTest(t, each.test); });
        });
}

std::vector<KeptTest> Player::keptTests(KeptRead* read) const {
    std::vector<KeptTest> tests;
    KeptRead state = KeptRead::Missing;
    FileSpec file;
    if (!isTeacher() && keptFile(file))
        state = readKeptTests(file, tests);
    if (!isTeacher() && file_.isFile())
        for (const PendingKept& each : readPendingKept(file_, true))
            addMissingKept(tests, {each.test});
    addMissingKept(tests, keptUnsaved_);
    if (read != nullptr)
        *read = state;
    return tests;
}
