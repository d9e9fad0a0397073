/*
 * Reads and writes a player's answers file: a versioned header line, then one line per answer.
 * Each line has five tab-separated fields: the finish time, the list, 1 or 0 for right, and the
 * escaped word and typed text. The player holds its answers in memory and counts in answersSaved_
 * how many are on disk. saveAnswers writes only the rest, by rewriting the file with what it
 * already holds plus those answers.
 */
#include "players/Answers.h"

#include "foundation/Alerts.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/TextLines.h"

#include <new>
#include <string_view>

namespace {

constexpr std::string_view kHeaderStart = "VT Answers ";
constexpr int32_t kVersion = 1;
constexpr const char* kExtension = ".answers";
// More than any class will fill in years (a test of 22 answers takes about a kilobyte); a larger
// file is not read, so a stray one cannot take the program's memory.
constexpr int32_t kMostFileBytes = 64 << 20;
constexpr size_t kFieldCount = 5;

const char kHexDigits[] = "0123456789ABCDEF";

} // namespace

// Escaping tab and newline keeps each answer on one line with its field boundaries intact. Other
// bytes below 0x20 and from 0x7F on become \xHH. 0xA0 and above stay as they are only with
// keepLatin1, so without it byte 0xE9 is written \xE9.
void appendEscaped(std::string& out, std::string_view text, bool keepLatin1) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (byte < 0x20 || (byte >= 0x7F && !(keepLatin1 && byte >= 0xA0))) {
                out += "\\x";
                out += kHexDigits[byte >> 4];
                out += kHexDigits[byte & 0x0F];
            } else {
                out += c;
            }
        }
    }
}

namespace {

// A line must have exactly five fields and a right field of exactly 0 or 1. A false from any of
// these checks drops only that line in parseAnswers.
bool parseAnswer(std::string_view line, Answer& answer) {
    std::string_view fields[kFieldCount];
    if (splitFields(line, fields, kFieldCount) != kFieldCount ||
        (fields[2] != "0" && fields[2] != "1"))
        return false;
    answer.right = fields[2] == "1";
    return parseNumber(fields[0], answer.finishedAt) && parseNumber(fields[1], answer.list) &&
           unescapeField(fields[3], answer.word) && unescapeField(fields[4], answer.typed);
}

} // namespace

String answersFileNameFor(const char* playerFileName) {
    return fileNameBeside(playerFileName, kExtension);
}

namespace {

// The answers in the whole text of an answers file. Throws bad_alloc.
AnswersRead parseAnswers(std::string_view text, std::vector<Answer>& answers) {
    answers.clear();
    const int32_t version =
        eachRecordLine(text, kHeaderStart, kVersion, [&](std::string_view line) {
            Answer answer;
            if (parseAnswer(line, answer))
                answers.push_back(std::move(answer));
        });
    // eachRecordLine's version 0 maps to Damaged, and any version other than kVersion maps to
    // Unreadable. Answers on lines that failed to parse are simply absent.
    if (version == 0)
        return AnswersRead::Damaged;
    return version == kVersion ? AnswersRead::Read : AnswersRead::Unreadable;
}

} // namespace

AnswersRead readAnswers(FileSpec& file, std::vector<Answer>& answers) {
    return readRecordFile<AnswersRead>(file, kMostFileBytes, answers, parseAnswers);
}

std::string answersFileText(const std::vector<Answer>& answers) {
    std::string text = headerLine(kHeaderStart, kVersion);
    for (const Answer& answer : answers) {
        text += std::to_string(answer.finishedAt);
        text += '\t';
        text += std::to_string(answer.list);
        text += answer.right ? "\t1\t" : "\t0\t";
        appendEscaped(text, answer.word);
        text += '\t';
        appendEscaped(text, answer.typed);
        text += '\n';
    }
    return text;
}

bool appendAnswers(FileSpec& file, const std::vector<Answer>& answers) {
    return rewriteLines(file, kMostFileBytes, [&](std::string_view current, std::string& text) {
        std::vector<Answer> all;
        // A file of another version is left as it is by refusing the rewrite. A damaged one is
        // rewritten with whatever lines parsed, followed by the new answers.
        if (parseAnswers(current, all) == AnswersRead::Unreadable)
            return false;
        all.insert(all.end(), answers.begin(), answers.end());
        text = answersFileText(all);
        return true;
    });
}

// ---- The player's answers

bool Player::answersFile(FileSpec& file) const {
    return fileBeside(answersFileNameFor(file_.name()).text(), file);
}

void Player::addAnswers(const std::vector<Answer>& answers) {
    try {
        answers_.insert(answers_.end(), answers.begin(), answers.end());
    } catch (const std::bad_alloc&) {
        return; // dropped like a result that finds no room; what was kept stays whole
    }
    // New answers make a later failed save warn again.
    answersFailureTold_ = false;
}

bool Player::saveAnswers(bool tell) {
    // When nothing is unsaved, the method returns at once without touching the file.
    if (answersSaved_ >= answers_.size())
        return true;
    FileSpec file;
    bool saved = false;
    if (file_.isFile() && answersFile(file)) {
        try {
            // Only the answers past answersSaved_ go out. A bad_alloc while copying them leaves
            // saved false, just as a failed write does.
            const std::vector<Answer> unsaved(answers_.begin() + ptrdiff_t(answersSaved_),
                                              answers_.end());
            saved = appendAnswers(file, unsaved);
        } catch (const std::bad_alloc&) {
        }
    }
    if (saved) {
        answersSaved_ = answers_.size();
        answersFailureTold_ = false;
        return true;
    }
    // Without a player file the record's own warning has said that nothing is kept.
    if (tell && file_.isFile() && !answersFailureTold_) {
        // Warns once per run of failures, until a save succeeds or answers are added.
        answersFailureTold_ = true;
        gAlerts.warning("The answers of \"%s\" could not be saved in the data folder. The result "
                        "itself is kept.",
                        name_.text());
    }
    return false;
}

void Player::removeLeftoverAnswers() {
    FileSpec file;
    // Removes the answers file and the file keptFile names, wherever each exists.
    if (answersFile(file) && file.isFile())
        file.remove();
    if (keptFile(file) && file.isFile())
        file.remove();
}
