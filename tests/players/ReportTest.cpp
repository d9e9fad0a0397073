/*
 * Checks the tab-separated text report. For each named player in the given order, writeReportFor
 * writes a summary line (name, a number, lesson and activity), one line per test result and an
 * empty line, each ending in CR LF. reportSummaryLine and reportResultLine build single lines and
 * are checked directly for extreme stored values. ReportTest points the data path at one
 * TempFolder and writes reports into another. The export must report failure when a player file
 * cannot be read or the output takes no bytes.
 */
#include "players/Report.h"

#include "foundation/Clock.h"
#include "players/Player.h"
#include "players/Settings.h"

#include "PlayerFileBytes.h"
#include "TempFolder.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }

    // Runs the export of `names` into a report file that already holds `old`, as the options
    // scene does after its save dialog.
    std::string exportReport(const std::vector<String>& names, const std::string& old = "") {
        // The old contents are written first, so a test can see whether a shorter report leaves
        // any of them behind.
        std::string path = out.write("VT Report.txt", old);
        FileSpec file;
        EXPECT_TRUE(file.setFromPath(path.c_str()));
        EXPECT_TRUE(file.open(true));
        EXPECT_TRUE(writeReportFor(names, file));
        return readBytes(path);
    }

    TempFolder data;
    TempFolder out;
};

} // namespace

TEST_F(ReportTest, PlayersGiveASummaryTheirResultsAndAnEmptyLineEachInListOrder) {
    const uint32_t march5 = packDateTime(2002, 2, 5, 14, 7, 9);
    const uint32_t nov30 = packDateTime(2011, 10, 30, 9, 0, 59);
    Player player;
    player.open("Zoe");
    // March 5 is month 2 counting from 0. Elapsed milliseconds print as seconds with one decimal
    // in a six-wide field: 95260 gives '  95.3', 1234567 gives '1234.6' and 0 gives '   0.0'.
    player.addResult(ActivityCode::TEST, march5, kPreTestList, 18, 22, 95260);
    // List 6 prints as '#7'; the pre- and post-test lists print by name.
    player.addResult(ActivityCode::TEST, nov30, 6, 20, 20, 1234567);
    player.addResult(ActivityCode::TEST, nov30, kPostTestList, 0, 22, 0);
    player.close();
    player.open("Al");
    player.close();
    player.open("Teacher");

    EXPECT_EQ(exportReport({String("Zoe"), String("Al"), String("Teacher")}),
              "Zoe\t0\t#1\tPatterns\r\n"
              "Tue Mar  5 14:07:09 2002\tAssessment\tPre-Test\t18\t22\t  95.3\r\n"
              "Wed Nov 30 09:00:59 2011\tAssessment\t#7\t20\t20\t1234.6\r\n"
              "Wed Nov 30 09:00:59 2011\tAssessment\tPost-Test\t0\t22\t   0.0\r\n"
              "\r\n"
              "Al\t0\t#1\tPatterns\r\n"
              "\r\n"
              "Teacher\t0\tDone\tComplete\r\n"
              "\r\n");
}

TEST_F(ReportTest, ANewExportReplacesALongerOldReport) {
    // The 500-byte old file must be cut to the new report's length, with none of its bytes left
    // after it.
    EXPECT_EQ(exportReport({String("Al")}, std::string(500, 'x')), "Al\t0\t#1\tPatterns\r\n\r\n");
}

TEST_F(ReportTest, UnknownCodesAndExtremeValuesAreWrittenInFull) {
    const std::string name(32, 'n');
    // A hand-made player file whose name fills all 32 bytes with no terminator, followed by the
    // fields the trailing comment gives; an unknown code prints as 'Unknown' and lesson 19 as
    // '#20'.
    std::string stored = name + std::string(4, '\0');
    stored += std::string("\x13\0\0\0", 4) + "ZZZZ" + std::string(4, '\0'); // lesson 19, code ZZZZ
    data.write(name + ".vtp", stored);
    Player player;
    player.open(name.c_str());
    EXPECT_EQ(std::string(reportSummaryLine(player).text()), name + "\t0\t#20\tUnknown");

    TestResult huge{ActivityCode::WRIT, 0, 19, -1, 2147483647, 2147483647};
    // substr(24) skips the 24-character date. The -1 correct count prints as it is, and 2147483647
    // ms rounds to 2147483.6 seconds.
    std::string line = reportResultLine(huge).text();
    EXPECT_EQ(line.substr(24), "\tWrite Story\t#20\t-1\t2147483647\t2147483.6");
}

// A stored name with a tab or a line end would add a column or a line; a backslash would make
// the escapes ambiguous.
TEST_F(ReportTest, AStoredNameIsEscapedSoItKeepsToItsColumn) {
    // Tab, CR, LF and backslash become two-character escapes; the high byte after them passes
    // through unchanged.
    data.write("Odd.vtp", header("O\tD\r\nD\\\xE9", 7, 2, ActivityCode::PATN, 0));
    EXPECT_EQ(exportReport({String("Odd")}), "O\\tD\\r\\nD\\\\\xE9\t7\t#3\tPatterns\r\n\r\n");
}

TEST_F(ReportTest, APlayerWhoseFileHasGoneIsReportedAsNewAndNotMadeAgain) {
    EXPECT_EQ(exportReport({String("Gone")}), "Gone\t0\t#1\tPatterns\r\n\r\n");
    // Reading the missing player must not create Gone.vtp or anything else in the data folder.
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

// A player file held by a save elsewhere for longer than a read waits: the export goes on with
// the others, but does not claim to be complete, since that player shows a new player's values.
TEST_F(ReportTest, AnExportThatCouldNotReadAPlayerSaysItIsIncomplete) {
    Player player;
    player.open("Busy");
    player.close();
    player.open("Free");
    player.close();
    // A second descriptor takes an exclusive flock on Busy.vtp, as a save running elsewhere would.
    const int writer = ::open((data / "Busy.vtp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    // The busy pause hook is set to do nothing, so giving up on Busy involves no real waiting; it
    // is reset before the lock is released.
    FileSpec::setBusyPauseForTesting([] {});
    const std::string path = out.write("VT Report.txt", "");
    FileSpec file;
    file.setFromPath(path.c_str());
    ASSERT_TRUE(file.open(true));
    EXPECT_FALSE(writeReportFor({String("Busy"), String("Free")}, file));
    FileSpec::setBusyPauseForTesting(nullptr);
    ::close(writer);
    // Busy still gets a row with new-player values, and Free is written after it, though the call
    // returned false.
    EXPECT_EQ(readBytes(path), "Busy\t0\t#1\tPatterns\r\n\r\nFree\t0\t#1\tPatterns\r\n\r\n");
}

TEST_F(ReportTest, AFileThatTakesNothingIsNotReportedAsWritten) {
    // A full disc: every byte past the limit is refused.
    const std::string path = data.path() + "/report.txt";
    std::ofstream(path).close();
    // The child process runs with a file-size limit of 0 bytes, so every write to the report is
    // refused; only the resulting word is passed back.
    const std::string seen = runInChild({.maxFileBytes = 0}, [&] {
        FileSpec full;
        if (!full.setFromPath(path.c_str()) || !full.open(true))
            return std::string("not opened");
        return std::string(writeReportFor({String("Al")}, full) ? "written" : "refused");
    });
    EXPECT_EQ(seen, "refused");
    FileSpec closed;
    // A FileSpec that was never opened fails the export even with no players to write.
    EXPECT_FALSE(writeReportFor({}, closed));
}

TEST_F(ReportTest, TheLargestStoredLessonAndListNumbersAreCountedOnWithoutWrapping) {
    const std::string name = "Max";
    // 'Max' padded with zeros to 32 bytes, then four zero bytes, then the lesson, stored as the
    // largest 32-bit signed value, as the ASSERT below confirms.
    std::string stored = name + std::string(32 - name.size(), '\0') + std::string(4, '\0');
    stored += std::string("\xff\xff\xff\x7f", 4) + "TSET" + std::string(4, '\0'); // code TEST
    data.write(name + ".vtp", stored);
    Player player;
    player.open(name.c_str());
    ASSERT_EQ(player.lesson(), 2147483647);
    // One is added to the lesson for display without wrapping negative, giving '#2147483648'; list
    // numbers in result lines are counted on the same way.
    EXPECT_EQ(std::string(reportSummaryLine(player).text()), "Max\t0\t#2147483648\tAssessment");

    TestResult last{ActivityCode::TEST, 0, 2147483647, 1, 2, 3000};
    std::string line = reportResultLine(last).text();
    EXPECT_EQ(line.substr(24), "\tAssessment\t#2147483648\t1\t2\t   3.0");
}
