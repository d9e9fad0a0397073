#include "players/Report.h"

#include "foundation/Clock.h"
#include "players/Answers.h"
#include "players/Player.h"

#include <cstring>
#include <string>

namespace {

constexpr char kTab = '\t';
constexpr int32_t kDateBufferSize = 32;

// "#n" for the zero-based number of a lesson or word list. Counted in 64 bits: a damaged file
// may hold the largest 32-bit number, and its successor is still written in full.
String numbered(int32_t index) {
    String text;
    text.format("#%lld", static_cast<long long>(index) + 1);
    return text;
}

} // namespace

String reportSummaryLine(const Player& player) {
    String lesson;
    if (player.lesson() < 0)
        lesson.assign("Done");
    else
        lesson = numbered(player.lesson());
    // A stored name may hold tabs or line ends (a damaged or hand-made file): escaped as the
    // answers export does, they cannot split the line or shift its columns.
    std::string name;
    appendEscaped(name, player.name().text(), true);
    String line;
    line.format("%s%c%d%c%s%c%s", name.c_str(), kTab, player.score(), kTab, lesson.text(), kTab,
                Player::activityName(player.activity()));
    return line;
}

String reportListName(int32_t list) {
    if (list >= 0)
        return numbered(list);
    return String(list == kPreTestList ? "Pre-Test" : "Post-Test");
}

String reportResultLine(const TestResult& result) {
    char date[kDateBufferSize];
    formatPacked(result.finishedAt, date, kDateBufferSize);
    const String list = reportListName(result.list);
    String line;
    line.format("%s%c%s%c%s%c%d%c%d%c%6.1f", date, kTab, Player::activityName(result.activity),
                kTab, list.text(), kTab, result.correct, kTab, result.attempted, kTab,
                result.elapsedMs * 0.001);
    return line;
}

namespace {

// A line and its CR LF, and whether all of it reached the file: a full disc or a failing device
// stops the file's position short of where the line should end.
bool writeWholeLine(FileSpec& file, const char* text) {
    const int64_t expected = int64_t(file.position()) + int64_t(std::strlen(text)) + 2;
    file.writeLine(text);
    return file.position() == expected;
}

} // namespace

bool Player::writeReport(FileSpec& file) const {
    bool written = writeWholeLine(file, reportSummaryLine(*this).text());
    for (const TestResult& result : results_)
        written = writeWholeLine(file, reportResultLine(result).text()) && written;
    return written;
}

bool writeReportFor(const std::vector<String>& names, FileSpec& file) {
    bool written = file.isOpen();
    for (const String& name : names) {
        // Reading only: a player whose file has gone is reported with a new player's values,
        // and the export never makes or changes a player file.
        Player player;
        // A file that is there but could not be read (busy for longer than a read waits, or
        // damaged past reading) would be reported as a new player: the report is then not
        // complete, and says so.
        const bool read = player.openForReading(name.text()) || !player.isSignedIn();
        written = player.writeReport(file) && read && written;
        player.close();
        written = writeWholeLine(file, "") && written;
    }
    file.close();
    return written;
}
