#include "players/Report.h"

#include "foundation/Clock.h"
#include "players/Player.h"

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
    String line;
    line.format("%s%c%d%c%s%c%s", player.name().text(), kTab, player.score(), kTab, lesson.text(),
                kTab, Player::activityName(player.activity()));
    return line;
}

String reportResultLine(const TestResult& result) {
    char date[kDateBufferSize];
    formatPacked(result.finishedAt, date, kDateBufferSize);
    String list;
    if (result.list >= 0)
        list = numbered(result.list);
    else
        list.assign(result.list == kPreTestList ? "Pre-Test" : "Post-Test");
    String line;
    line.format("%s%c%s%c%s%c%d%c%d%c%6.1f", date, kTab, Player::activityName(result.activity),
                kTab, list.text(), kTab, result.correct, kTab, result.attempted, kTab,
                result.elapsedMs * 0.001);
    return line;
}

void Player::writeReport(FileSpec& file) const {
    file.writeLine(reportSummaryLine(*this).text());
    for (const TestResult& result : results_)
        file.writeLine(reportResultLine(result).text());
}

void writeReportFor(const std::vector<String>& names, FileSpec& file) {
    for (const String& name : names) {
        Player player;
        player.open(name.text());
        player.writeReport(file);
        player.close();
        file.writeLine("");
    }
    file.close();
}
