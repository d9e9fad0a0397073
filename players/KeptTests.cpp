#include "players/KeptTests.h"

#include "foundation/Alerts.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/TextLines.h"

#include <new>
#include <string_view>

namespace {

constexpr std::string_view kHeaderStart = "VT Kept ";
constexpr int32_t kVersion = 1;
constexpr const char* kExtension = ".kept";
// As for the answers: far more than a class fills in years, and a stray larger file is not read.
constexpr int32_t kMostFileBytes = 64 << 20;
constexpr size_t kTestFields = 8;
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
    std::string_view fields[kTestFields];
    return splitFields(line, fields, kTestFields) == kTestFields && fields[0] == "T" &&
           parseNumber(fields[1], test.finishedAt) && parseKind(fields[2], test.kind) &&
           unescapeField(fields[3], test.listKey) && unescapeField(fields[4], test.listName) &&
           parseNumber(fields[5], test.correct) && parseNumber(fields[6], test.attempted) &&
           parseNumber(fields[7], test.elapsedMs);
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
        all.insert(all.end(), tests.begin(), tests.end());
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
    if (isTeacher() || keptUnsaved_.empty())
        return true;
    FileSpec file;
    if (file_.isFile() && keptFile(file) && appendKeptTests(file, keptUnsaved_)) {
        keptUnsaved_.clear();
        keptFailureTold_ = false;
        return true;
    }
    // Without a player file the record's own warning has said that nothing is kept.
    if (tell && file_.isFile() && !keptFailureTold_) {
        keptFailureTold_ = true;
        gAlerts.warning("The result of \"%s\" on this list could not be saved in the data folder.",
                        name_.text());
    }
    return false;
}

std::vector<KeptTest> Player::keptTests() const {
    std::vector<KeptTest> tests;
    FileSpec file;
    if (!isTeacher() && keptFile(file))
        readKeptTests(file, tests);
    tests.insert(tests.end(), keptUnsaved_.begin(), keptUnsaved_.end());
    return tests;
}
