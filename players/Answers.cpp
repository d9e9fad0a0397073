#include "players/Answers.h"

#include "foundation/Alerts.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"

#include <charconv>
#include <cstring>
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

int hexValue(char c) {
    const char* at = c != 0 ? std::strchr(kHexDigits, c) : nullptr;
    return at ? int(at - kHexDigits) : -1;
}

} // namespace

bool unescapeField(std::string_view field, std::string& text, bool keepLatin1) {
    text.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte < 0x20 || (byte >= 0x7F && !(keepLatin1 && byte >= 0xA0)))
            return false;
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\':
            text += '\\';
            break;
        case 't':
            text += '\t';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 'x': {
            const int high = i + 1 < field.size() ? hexValue(field[i + 1]) : -1;
            const int low = i + 2 < field.size() ? hexValue(field[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            text += char(high << 4 | low);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

namespace {

// A whole decimal number of the field and nothing else.
template <typename Number> bool parseNumber(std::string_view field, Number& value) {
    if (field.empty() || field[0] == '+')
        return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

bool parseAnswer(std::string_view line, Answer& answer) {
    std::string_view fields[kFieldCount];
    size_t count = 0;
    for (size_t from = 0;; ++count) {
        if (count == kFieldCount)
            return false;
        const size_t tab = line.find('\t', from);
        fields[count] = line.substr(from, tab == std::string_view::npos ? tab : tab - from);
        if (tab == std::string_view::npos)
            break;
        from = tab + 1;
    }
    if (count + 1 != kFieldCount || (fields[2] != "0" && fields[2] != "1"))
        return false;
    answer.right = fields[2] == "1";
    return parseNumber(fields[0], answer.finishedAt) && parseNumber(fields[1], answer.list) &&
           unescapeField(fields[3], answer.word) && unescapeField(fields[4], answer.typed);
}

// The version a header line names; 0 when it is no header of ours.
int32_t headerVersion(std::string_view line) {
    int32_t version = 0;
    if (line.substr(0, kHeaderStart.size()) != kHeaderStart ||
        !parseNumber(line.substr(kHeaderStart.size()), version) || version < 1)
        return 0;
    return version;
}

// Splits `text` into its LF-ended lines (a CR before the LF is no part of the line), handing each
// to `take` until it answers false; a last piece without its LF was cut off and is left out.
template <typename Take> void eachWholeLine(std::string_view text, Take take) {
    for (size_t from = 0;;) {
        const size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            return;
        std::string_view line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!take(line))
            return;
        from = end + 1;
    }
}

} // namespace

String answersFileNameFor(const char* playerFileName) {
    String name(playerFileName);
    const char* dot = std::strrchr(name.text(), '.');
    if (dot != nullptr)
        name.keep(0, int32_t(dot - name.text()));
    name.append(kExtension);
    return name;
}

namespace {

// The answers in the whole text of an answers file. Throws bad_alloc.
AnswersRead parseAnswers(std::string_view text, std::vector<Answer>& answers) {
    answers.clear();
    int32_t version = 0;
    bool headerSeen = false;
    eachWholeLine(text, [&](std::string_view line) {
        if (!headerSeen) {
            headerSeen = true;
            version = headerVersion(line);
            return version == kVersion;
        }
        Answer answer;
        if (parseAnswer(line, answer))
            answers.push_back(std::move(answer));
        return true;
    });
    if (version == 0)
        return AnswersRead::Damaged;
    return version == kVersion ? AnswersRead::Read : AnswersRead::Unreadable;
}

} // namespace

AnswersRead readAnswers(FileSpec& file, std::vector<Answer>& answers) {
    answers.clear();
    if (!file.exists())
        return AnswersRead::Missing;
    if (!file.open(false, FileSpec::Links::Refuse))
        return AnswersRead::Unreadable;
    const int32_t size = file.size();
    std::string text;
    try {
        if (size > kMostFileBytes)
            throw std::bad_alloc();
        text.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        file.close();
        return AnswersRead::Unreadable;
    }
    file.readBytes(text.data(), size);
    file.close();
    try {
        return parseAnswers(text, answers);
    } catch (const std::bad_alloc&) {
        answers.clear();
        return AnswersRead::Unreadable;
    }
}

std::string answersFileText(const std::vector<Answer>& answers) {
    std::string text(kHeaderStart);
    text += std::to_string(kVersion);
    text += '\n';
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
    try {
        // Twice at most: another copy of the program may make the file between our look and
        // our making it, and its answers are then kept too.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (file.exists()) {
                // Read while the file is held alone, so answers another machine saved a moment
                // ago are kept, not overwritten.
                return file.isFile() &&
                       file.rewriteWith(
                           [&](std::vector<uint8_t>& bytes) {
                               std::vector<Answer> all;
                               const std::string_view text(
                                   reinterpret_cast<const char*>(bytes.data()), bytes.size());
                               if (bytes.size() > size_t(kMostFileBytes) ||
                                   parseAnswers(text, all) == AnswersRead::Unreadable)
                                   return false;
                               all.insert(all.end(), answers.begin(), answers.end());
                               const std::string written = answersFileText(all);
                               if (written.size() > size_t(kMostFileBytes))
                                   return false;
                               bytes.assign(written.begin(), written.end());
                               return true;
                           },
                           // A file cut short in the middle of a line is a view that lags.
                           [](const std::vector<uint8_t>& bytes) {
                               return bytes.empty() || bytes.back() == '\n';
                           });
            }
            const std::string text = answersFileText(answers);
            if (text.size() > size_t(kMostFileBytes))
                return false;
            if (file.createWith(text.data(), int32_t(text.size())))
                return true;
            if (!file.exists())
                return false;
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

// ---- The player's answers

bool Player::answersFile(FileSpec& file) const {
    if (!file_.exists())
        return false;
    FileSpec folder;
    folder.setFrom(&file_);
    folder.parent();
    // Exactly this name: beside "Anna.vtp" a twin "anna.vtp" has "anna.answers", and a lookup
    // that ignored letter case would hand Anna's answers to it.
    return designatePlayerFile(folder, answersFileNameFor(file_.name()).text(), file) &&
           file.path().length() > 0 && file.path().compareNoCase(file_.path().text()) != 0;
}

void Player::addAnswers(const std::vector<Answer>& answers) {
    try {
        answers_.insert(answers_.end(), answers.begin(), answers.end());
    } catch (const std::bad_alloc&) {
        return; // dropped like a result that finds no room; what was kept stays whole
    }
    answersFailureTold_ = false;
}

bool Player::saveAnswers(bool tell) {
    if (answersSaved_ >= answers_.size())
        return true;
    FileSpec file;
    bool saved = false;
    if (file_.isFile() && answersFile(file)) {
        try {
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
        answersFailureTold_ = true;
        gAlerts.warning("The answers of \"%s\" could not be saved in the data folder. The result "
                        "itself is kept.",
                        name_.text());
    }
    return false;
}

void Player::removeLeftoverAnswers() {
    FileSpec file;
    if (answersFile(file) && file.isFile())
        file.remove();
}
