#pragma once
// The progress report: tab-separated 8-bit text with CR LF line ends, so it opens as a table in
// a spreadsheet. Per player one summary line, one line per result, then an empty line:
//
//   Anna<TAB>0<TAB>#3<TAB>Karaoke
//   Tue Mar  5 14:07:09 2002<TAB>Assessment<TAB>Pre-Test<TAB>18<TAB>22<TAB>  95.3
//
// Each line holds 255 characters at most. In the player's name a backslash, tab, line end or other
// control character is escaped as in the answers export (\\, \t, \n, \r, \xHH).

#include "foundation/FileSpec.h"
#include "foundation/String.h"

#include <vector>

class Player;
struct TestResult;

String reportSummaryLine(const Player& player);
// A word list as the report names it: "#7" for lesson 7's, "Pre-Test", "Post-Test".
String reportListName(int32_t list);
String reportResultLine(const TestResult& result);

// The export proper: for each name, reads a short-lived player, writes its lines and an empty
// line; then closes the file, cutting off what a longer old report left. `file` is open for
// writing. A name whose file has gone is reported with a new player's values; no player file is
// made or changed. False when the file was not open, not every line reached it, or a player
// file that is there could not be read.
bool writeReportFor(const std::vector<String>& names, FileSpec& file);
