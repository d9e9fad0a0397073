/*
 * Converts a teacher's word list between plain text and ListWord records, and judges words and
 * list names. readListText decodes the whole text once, as UTF-8 or else byte by byte as Latin-1.
 * It then splits the text into lines and each line at its first tab into word and sentence. Each
 * word goes through the checks listWordProblem gives callers, then a case-blind duplicate check
 * and the word limit. listText writes records back in the form readListText reads. Words and
 * sentences are held as Latin-1 bytes, while messages and exported text are made UTF-8 with
 * utf8FromLatin1.
 */
#include "players/ListText.h"

#include "foundation/String.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kTypographicApostrophe = 0x2019;
constexpr uint32_t kByteOrderMark = 0xFEFF;

// Latin-1 letters are ASCII A–Z and a–z, and every code from 0xC0 up except the multiplication
// sign 0xD7 and the division sign 0xF7.
bool isLatin1Letter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// How a message shows one character: itself when it can be seen, else its code.
std::string characterShown(uint32_t code) {
    // C0 controls, DEL and C1 controls print nothing, so they are shown by code: a tab (9) gives
    // "U+0009".
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "U+%04X", unsigned(code));
        return buffer;
    }
    String text;
    // Other codes, including those past 0xFF, are quoted as UTF-8 so the message window can show
    // them.
    text.appendUtf8(code);
    return std::string("\"") + text.text() + "\"";
}

// The code points of whole UTF-8 `text`; false when it is not.
bool decodeUtf8(std::string_view text, std::vector<uint32_t>& codes) {
    codes.clear();
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the count of continuation bytes that follow. Leads 0x80–0xC1
        // (continuations and overlong two-byte leads) and 0xF5 up get -1 and end the decode.
        int extra = lead < 0x80                    ? 0
                    : lead >= 0xC2 && lead <= 0xDF ? 1
                    : lead >= 0xE0 && lead <= 0xEF ? 2
                    : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                   : -1;
        // Also fails when the continuation bytes would run past the end, so a sequence cut short
        // is never read.
        if (extra < 0 || i + size_t(extra) >= text.size())
            return false;
        // The lead keeps 5, 4 or 3 value bits for 1, 2 or 3 extra bytes, and each continuation
        // adds 6. For E2 80 99: 0x2, then 0x2<<6|0x00 = 0x80, then 0x80<<6|0x19 = 0x2019.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and codes past Unicode are no UTF-8.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        codes.push_back(code);
        i += size_t(extra) + 1;
    }
    return true;
}

std::string trimmed(std::string_view text) {
    // 0xA0 is the Latin-1 no-break space; callers pass Latin-1 bytes here, not UTF-8.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\xA0'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// Folded for comparing two words without regard to letter case.
std::string folded(std::string_view word) {
    std::string out(word);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        // Adds 0x20 to A–Z and to the Latin-1 capitals 0xC0–0xDE other than 0xD7, so 0xC9 and 0xE9
        // compare equal. 0xDF and 0xFF have no capital here and stay as they are.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
            c = char(byte + 0x20);
    }
    return out;
}

std::string lineMessage(size_t line, const std::string& text) {
    return "Line " + std::to_string(line) + ": " + text;
}

} // namespace

bool latin1FromUtf8(std::string_view text, std::string& latin1) {
    std::vector<uint32_t> codes;
    latin1.clear();
    // The whole text is decoded before any byte is converted, so text that is not UTF-8 fails at
    // once.
    if (!decodeUtf8(text, codes))
        return false;
    for (const uint32_t code : codes) {
        // A code point up to 0xFF is its own Latin-1 byte; anything higher has no byte and fails.
        if (code > 0xFF)
            return false;
        latin1 += char(code);
    }
    return true;
}

std::string listWordProblem(std::string_view word) {
    // The word is Latin-1, so it is converted before being quoted in a UTF-8 message.
    const std::string shown = "\"" + utf8FromLatin1(word) + "\"";
    if (word.empty())
        return "A word cannot be empty.";
    bool letter = false;
    // Bytes are checked in order, so the first offending byte decides the message. The letter and
    // length checks come only after every character has passed.
    for (size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (isLatin1Letter(c)) {
            letter = true;
        } else if (c == ' ') {
            // A space may stand only between two other characters. "a  b" fails at its first
            // space, because the byte after it is a space too.
            if (i == 0 || i + 1 == word.size())
                return shown + " begins or ends with a space.";
            if (word[i + 1] == ' ')
                return shown + " has two spaces together.";
        } else if (c != '\'' && c != '-') {
            return shown + " holds the character " + characterShown(c) +
                   ", which a word may not hold (only letters, apostrophes, hyphens and single "
                   "spaces).";
        }
    }
    if (!letter)
        return shown + " has no letter.";
    // Latin-1 takes one byte a character, so the byte count is also the letter count.
    if (word.size() > size_t(kMostListWordBytes))
        return shown + " is longer than " + std::to_string(kMostListWordBytes) + " letters.";
    return "";
}

std::string listNameProblem(std::string_view name) {
    // A name of only spaces, tabs or no-break spaces counts as empty. The length limit is checked
    // on the untrimmed name.
    if (trimmed(name).empty())
        return "A list needs a name.";
    if (name.size() > size_t(kMostListNameBytes))
        return "A list's name holds at most " + std::to_string(kMostListNameBytes) + " characters.";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0))
            return "A list's name may not hold the character " + characterShown(byte) + ".";
    }
    return "";
}

std::vector<std::string> readListText(std::string_view text, std::vector<ListWord>& words) {
    std::vector<std::string> messages;
    std::vector<uint32_t> codes;
    // Text that is not whole UTF-8 is taken as Latin-1, one code a byte.
    if (!decodeUtf8(text, codes)) {
        // char may be signed, so a byte such as 0xE9 can arrive as 0xFFFFFFE9; the mask brings it
        // back to 0xE9.
        codes.assign(text.begin(), text.end());
        std::transform(codes.begin(), codes.end(), codes.begin(),
                       [](uint32_t c) { return c & 0xFF; });
    }
    // A byte order mark can only come from the UTF-8 path, since Latin-1 codes stay under 0x100.
    if (!codes.empty() && codes.front() == kByteOrderMark)
        codes.erase(codes.begin());
    // Every line is counted, blank ones included, so a message's number matches the line's place
    // in the text.
    size_t lineNumber = 0;
    bool full = false;
    for (size_t at = 0; at < codes.size();) {
        ++lineNumber;
        size_t end = at;
        // A line ends at LF or CR; a lone CR ends a line just as LF does.
        while (end < codes.size() && codes[end] != '\n' && codes[end] != '\r')
            ++end;
        // The line's own text in Latin-1, or the first character Latin-1 has no place for.
        std::string line;
        uint32_t foreign = 0;
        for (size_t i = at; i < end; ++i) {
            // The typographic apostrophe becomes a plain one before the foreign check, so it never
            // counts as foreign.
            const uint32_t code = codes[i] == kTypographicApostrophe ? '\'' : codes[i];
            if (code > 0xFF && foreign == 0)
                foreign = code;
            // A code past 0xFF is cut to a byte here, but such a line is then left out on
            // `foreign`.
            line += char(code & 0xFF);
        }
        // CR LF is one line end. For "a\r\nb", end is 1 and codes[2] is LF, so the next line
        // starts at 3.
        at = end < codes.size() && codes[end] == '\r' && end + 1 < codes.size() &&
                     codes[end + 1] == '\n'
                 ? end + 2
                 : end + 1;
        // Only the first tab splits the line. Later tabs stay in the sentence, where the control
        // check rejects them unless trimming removed them from its ends.
        const size_t tab = line.find('\t');
        const std::string word = trimmed(line.substr(0, tab));
        const std::string sentence = tab == std::string::npos ? "" : trimmed(line.substr(tab + 1));
        // Blank lines, and lines holding only a tab, are skipped without a message.
        if (word.empty() && sentence.empty())
            continue;
        if (foreign != 0) {
            messages.push_back(lineMessage(
                lineNumber, "the character " + characterShown(foreign) +
                                " is not a letter a list can hold (only Latin-1 letters)."));
            continue;
        }
        // The word is judged before the sentence, so a line gets at most one message.
        std::string problem = listWordProblem(word);
        if (problem.empty() && sentence.size() > size_t(kMostListSentenceBytes))
            problem = "the sentence of \"" + utf8FromLatin1(word) + "\" is longer than " +
                      std::to_string(kMostListSentenceBytes) + " characters.";
        for (size_t i = 0; problem.empty() && i < sentence.size(); ++i) {
            const auto c = static_cast<unsigned char>(sentence[i]);
            if (c < 0x20 || (c >= 0x7F && c < 0xA0))
                problem = "the sentence holds the character " + characterShown(c) +
                          ", which a sentence may not hold.";
        }
        if (!problem.empty()) {
            messages.push_back(lineMessage(lineNumber, problem));
            continue;
        }
        // Duplicates are found case-blind among the words the caller passed in and those added
        // earlier from this text.
        const auto same = std::find_if(words.begin(), words.end(), [&](const ListWord& w) {
            return folded(w.word) == folded(word);
        });
        if (same != words.end()) {
            messages.push_back(lineMessage(lineNumber, "\"" + utf8FromLatin1(word) +
                                                           "\" is in the list already."));
            continue;
        }
        // Bad and duplicate lines are still reported after the limit is reached. Only the first
        // line turned away by the limit gets a message; `full` drops the rest silently.
        if (words.size() >= size_t(kMostListWords)) {
            if (!full)
                messages.push_back(lineMessage(
                    lineNumber, "a list holds at most " + std::to_string(kMostListWords) +
                                    " words; this line and those after it were "
                                    "left out."));
            full = true;
            continue;
        }
        ListWord added;
        added.word = word;
        added.sentence = sentence;
        words.push_back(std::move(added));
    }
    return messages;
}

// Each word is written with its sentence after a tab when it has one, and every line ends with LF.
std::string listText(const std::vector<ListWord>& words) {
    std::string text;
    for (const ListWord& word : words) {
        text += utf8FromLatin1(word.word);
        if (!word.sentence.empty())
            text += '\t' + utf8FromLatin1(word.sentence);
        text += '\n';
    }
    return text;
}
