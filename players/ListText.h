#pragma once
// The words of a teacher's list as plain text, for pasting, importing and exporting: one word a
// line, optionally followed by a tab and the word's sentence. Text comes in UTF-8 (with or
// without a byte order mark) or Latin-1; what is not whole UTF-8 is read as Latin-1. Line ends
// may be LF, CR LF or CR. Exported text is UTF-8 with LF line ends.
//
// A word is Latin-1 letters, with apostrophes, hyphens and single spaces between its parts, at
// most 32 bytes; blanks around a word or a sentence are dropped. The typographic apostrophe
// (U+2019), which word processors put in place of the plain one, is read as the plain one.
// Messages are UTF-8, for the window that shows them.

#include "players/TeacherLists.h"

#include <string>
#include <string_view>
#include <vector>

// Why `word` (Latin-1) cannot be a word of a list, "" when it can.
std::string listWordProblem(std::string_view word);
// Why `name` (Latin-1) cannot name a list, "" when it can.
std::string listNameProblem(std::string_view name);

// Reads the words of `text` onto the end of `words`, which may already hold some: a word already
// there is said and not added twice, a line that cannot be read is said by its number and left
// out, and no more than kMostListWords words are held. Returns the messages, one a problem.
std::vector<std::string> readListText(std::string_view text, std::vector<ListWord>& words);

// The text of `words` (UTF-8), as readListText reads it.
std::string listText(const std::vector<ListWord>& words);

// The Latin-1 form of UTF-8 text (false when a character has no place in Latin-1 or the text is
// not UTF-8). utf8FromLatin1 is TeacherListData.h's.
bool latin1FromUtf8(std::string_view text, std::string& latin1);
