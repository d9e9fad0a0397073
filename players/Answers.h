#pragma once
// Every answer a child gave in a finished test, kept per player in an answers file beside the
// player file: "Anna.vtp" has "Anna.answers". The player file keeps its exact layout; a name
// that does not end in ".vtp" keeps the answers file out of the player list.
//
// The answers file is 8-bit text, one line per answer, LF ended:
//
//   VT Answers 1
//   <finishedAt><TAB><list><TAB><right><TAB><word><TAB><typed>
//
// The first line names the format and its version. Each answer line stands alone: finishedAt
// is the packed end time of its test (the same number as the player file's result, so answers
// and result belong together), list is coded like the result's, right is 1 or 0. In the word
// and the typed text a backslash is written "\\", a tab "\t", a line feed "\n", a carriage
// return "\r" and any other byte below 0x20 or from 0x7F "\xHH", so a line holds only
// printable characters and its tabs are always separators.
//
// Why lines that stand alone: a save writes the whole file anew and gives it the name only when
// it is complete (FileSpec::replaceWith), so the file a save leaves is whole. What damages it
// anyway (a disc error, a copy cut short, an editor) spoils the lines it touches: a line that
// does not parse, or a last line without its line end, is left out, and every whole line before
// and after it still counts. The next save writes back only the whole lines. A file whose first
// line is not a header of ours holds nothing we can read and is replaced by the next save; a
// header of a later version is left alone, and the answers are then not saved.

#include "foundation/FileSpec.h"
#include "foundation/String.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Answer {
    uint32_t finishedAt = 0; // packed end time of the test
    int32_t list = 0;        // coded like TestResult::list
    std::string word;        // the word asked
    std::string typed;       // exactly what the child typed, spaces included
    bool right = false;      // as judged when the answer was given

    bool operator==(const Answer&) const = default;
};

// "Anna.vtp" (any letter case of the extension) gives "Anna.answers".
String answersFileNameFor(const char* playerFileName);

enum class AnswersRead {
    Missing,   // no file: no answers yet
    Read,      // read; damaged lines, if any, left out
    Damaged,   // the file has no header of ours: nothing in it can be read
    Unreadable // could not be opened or read, or written by a later version: never written over
};

// The whole answers in `file`, oldest first, as far as they are whole.
AnswersRead readAnswers(FileSpec& file, std::vector<Answer>& answers);

// Appends `text` with a backslash written \\, a tab \t, a line feed \n, a carriage return \r and
// any other control character \xHH, so the result holds no control character and a tab in it is
// always a separator. With `keepLatin1` the printable Latin-1 letters and signs (0xA0 to 0xFF)
// stay as they are; otherwise every byte from 0x7F is written \xHH too.
void appendEscaped(std::string& out, std::string_view text, bool keepLatin1 = false);
// The text a field written by appendEscaped stands for; false for a field it never writes.
bool unescapeField(std::string_view field, std::string& text, bool keepLatin1 = false);

// The file's text for `answers`, header first.
std::string answersFileText(const std::vector<Answer>& answers);

// Adds `answers` at the end of the answers file `file` (made when missing), keeping the whole
// answers it already holds. False, with the file as it was, when it could not be read or written.
bool appendAnswers(FileSpec& file, const std::vector<Answer>& answers);
