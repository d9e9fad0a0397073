#include "players/AnswersExport.h"

#include "players/Player.h"
#include "players/Report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string_view>

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kHeaderRow = "Player\tDate and time\tList\tWord\tTyped\tRight\r\n";
// Spreadsheets take a file that begins with it for UTF-8 without asking.
constexpr const char* kByteOrderMark = "\xEF\xBB\xBF";

// The program's Latin-1 text in UTF-8: each byte is the code point of its character.
std::string utf8FromLatin1(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += char(0xC0 | byte >> 6);
            utf8 += char(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

// A text field a spreadsheet reads back as it was: backslashes and control characters escaped
// as in the answers file, and in double quotes (inner ones doubled) when `quoted`, or when a
// quote or an outer space would otherwise be lost.
std::string cell(std::string_view text, bool quoted) {
    std::string escaped;
    appendEscaped(escaped, text, true);
    std::string visible;
    for (const char c : escaped)
        visible += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted = quoted || text.find('"') != std::string_view::npos ||
             (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    return quoted ? "\"" + visible + "\"" : visible;
}

} // namespace

std::string exportDateAndTime(uint32_t packed) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", int(packed >> 26) + 1984,
                  int(packed >> 22 & 0x0F) + 1, int(packed >> 17 & 0x1F) + 1,
                  int(packed >> 12 & 0x1F), int(packed >> 6 & 0x3F), int(packed & 0x3F));
    return text;
}

namespace {

// The words answered wrong the most times, each with that count, in alphabetical order:
// "cake (3), whale (3)"; "none" when every answer was right, and "no answers kept" when there is
// none to judge by (which is not a perfect score).
std::string mostOftenWrong(const std::vector<Answer>& answers) {
    if (answers.empty())
        return "no answers kept";
    std::map<std::string, int32_t> wrong;
    for (const Answer& answer : answers)
        if (!answer.right)
            ++wrong[answer.word];
    int32_t most = 0;
    for (const auto& [word, count] : wrong)
        most = std::max(most, count);
    std::string words;
    for (const auto& [word, count] : wrong) {
        if (count != most)
            continue;
        if (!words.empty())
            words += ", ";
        words += word + " (" + std::to_string(count) + ")";
    }
    return words.empty() ? "none" : words;
}

// The List column of a kept test's answers: a teacher's list by its name, a retest as such
// with the list its words were missed in, practice as practice.
std::string keptListCell(const KeptTest& test) {
    switch (test.kind) {
    case KeptKind::Retest:
        return cell("Retest: " + test.listName, false);
    case KeptKind::Practice:
        return "Practice";
    case KeptKind::TeacherList:
        break;
    }
    return cell(test.listName, false);
}

} // namespace

std::string answerRows(const char* playerName, const std::vector<Answer>& answers,
                       const std::vector<KeptTest>& kept) {
    // Each answer with the name of its list and whether it counts as a test's (practice does
    // not); the kept tests' merged in by time.
    struct Row {
        const Answer* answer;
        std::string list;
        bool tested;
    };
    std::vector<Row> listed;
    for (const Answer& answer : answers)
        listed.push_back({&answer, reportListName(answer.list).text(), true});
    std::vector<Row> fromKept;
    for (const KeptTest& test : kept)
        for (const Answer& answer : test.answers)
            fromKept.push_back({&answer, keptListCell(test), test.kind != KeptKind::Practice});
    std::vector<Row> all;
    std::merge(
        listed.begin(), listed.end(), fromKept.begin(), fromKept.end(), std::back_inserter(all),
        [](const Row& a, const Row& b) { return a.answer->finishedAt < b.answer->finishedAt; });
    const std::string player = cell(playerName, false);
    std::string rows;
    std::vector<Answer> judged;
    for (const Row& row : all) {
        const Answer& answer = *row.answer;
        rows += player + '\t' + exportDateAndTime(answer.finishedAt) + '\t' + row.list + '\t' +
                cell(answer.word, false) + '\t' + cell(answer.typed, true) + '\t' +
                (answer.right ? "yes" : "no") + kLineEnd;
        if (row.tested)
            judged.push_back(answer);
    }
    rows +=
        player + "\tMost often wrong\t\t" + cell(mostOftenWrong(judged), false) + "\t\t" + kLineEnd;
    return rows;
}

bool writeAnswersFor(const std::vector<String>& names, FileSpec& file) {
    if (!file.isOpen())
        return false;
    std::string text = kHeaderRow;
    for (const String& name : names) {
        // Reading only: the export never makes or changes a player or answers file.
        Player player;
        player.openForReading(name.text());
        std::vector<Answer> answers;
        FileSpec answersFile;
        const AnswersRead read = player.answersFile(answersFile) ? readAnswers(answersFile, answers)
                                                                 : AnswersRead::Missing;
        if (read == AnswersRead::Unreadable)
            text +=
                cell(player.name().text(), false) + "\tThe answers could not be read" + kLineEnd;
        else
            text += answerRows(player.name().text(), answers, player.keptTests());
        player.close();
    }
    text = kByteOrderMark + utf8FromLatin1(text);
    if (text.size() > size_t(INT32_MAX)) {
        file.close();
        return false;
    }
    const int64_t expected = int64_t(file.position()) + int64_t(text.size());
    file.writeBytes(text.data(), int32_t(text.size()));
    const bool written = file.position() == expected;
    file.close();
    return written;
}
