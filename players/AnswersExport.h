#pragma once
// The answers export: every answer of the selected players as tab-separated text with CR LF line
// ends, so a spreadsheet opens it as a table. The file is UTF-8 and begins with a byte-order
// mark, so spreadsheets read accented names right without being told (the report, by contrast,
// keeps the program's 8-bit Latin-1 layout). One header row, then per player one row per
// answer, oldest test first and in the order the words were asked, and one row naming the words
// that player got wrong most often:
//
//   Player<TAB>Date and time<TAB>List<TAB>Word<TAB>Typed<TAB>Right
//   Anna<TAB>2002-03-05 14:07:09<TAB>#1<TAB>cake<TAB>"cake "<TAB>no
//   Anna<TAB>Most often wrong<TAB><TAB>cake (1)<TAB><TAB>
//
// The typed text is always in double quotes, so an empty answer and spaces before or after the
// letters show as such. Inside quotes a quote is doubled, as spreadsheets read it. A backslash is
// written \\ and a tab, line end or other control character \t, \n, \r or \xHH, so each answer
// stays one row and every escape reads back one way. A player without any answers kept gets
// "no answers kept" in the most-often-wrong row.
// Any other text field is quoted only when it holds a quote or starts or ends with a space.
//
// The answers kept beside the player file (KeptTests.h) are rows like the others, in time order
// among them. The List column names a teacher's list by its name, a retest "Retest: Lesson 3"
// (the list its words were missed in) and a practice round "Practice". Tests and retests count
// in the most-often-wrong row; practice does not, as it is no test.

#include "foundation/FileSpec.h"
#include "foundation/String.h"
#include "players/Answers.h"
#include "players/KeptTests.h"

#include <cstdint>
#include <string>
#include <vector>

// "2002-03-05 14:07:09" for a packed date and time: a spreadsheet takes it for a date and time,
// and it sorts as text too.
std::string exportDateAndTime(uint32_t packed);

// The rows of one player (the answers, then the most-often-wrong row), each ended by CR LF, in
// the program's Latin-1.
std::string answerRows(const char* playerName, const std::vector<Answer>& answers,
                       const std::vector<KeptTest>& kept = {});

// The whole export, in UTF-8 after a byte-order mark: the header row, then for each name the rows
// of that player's answers file and tests on the teacher's lists, read only (no file is made or
// changed). `file` is open for
// writing; it is closed and cut at the end of what was written. False when the file was not open or
// not all of it was written.
bool writeAnswersFor(const std::vector<String>& names, FileSpec& file);
