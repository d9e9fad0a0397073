// Player files damaged on disc, by hand or by a copy cut short: whatever their bytes say, the
// record reads what is there without ending the program or taking its memory, says once that
// the file is damaged, and a save writes back what was read, never a value it made up.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const TestResult kOne{ActivityCode::TEST, 0x11111111u, 3, 18, 22, 95260};
const TestResult kTwo{ActivityCode::TEST, 0x22222222u, 4, 20, 20, 61000};
const TestResult kThree{ActivityCode::TEST, 0x33333333u, 5, 7, 22, 120000};
const TestResult kToday{ActivityCode::TEST, 0x44444444u, 6, 21, 22, 80000};

int32_t fieldAt(const std::string& bytes, size_t offset) {
    return int32_t(uint32_t(uint8_t(bytes[offset])) | uint32_t(uint8_t(bytes[offset + 1])) << 8 |
                   uint32_t(uint8_t(bytes[offset + 2])) << 16 |
                   uint32_t(uint8_t(bytes[offset + 3])) << 24);
}

// The `correct` field of each result, which tells the fixtures' results apart.
std::vector<int32_t> correctOf(const std::vector<TestResult>& results) {
    std::vector<int32_t> correct;
    for (const TestResult& r : results)
        correct.push_back(r.correct);
    return correct;
}

class DamagedPlayerFileTest : public ::testing::Test {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }

    TempFolder data;
};

} // namespace

// A lesson beyond the course (one damaged byte, or garbage) is kept as read: the record holds it,
// a save writes it back unchanged, and the child is told once, by name.
TEST_F(DamagedPlayerFileTest, ALessonOutOfRangeIsDamageKeptAsReadAndSaidOnce) {
    const struct {
        const char* what;
        std::string bytes;
        bool damaged;
    } cases[] = {
        {"lesson 20", header("Ria", 0, 20, ActivityCode::KARA, 0), true},
        {"garbage lesson", header("Ria", 0, 2017095283, ActivityCode::KARA, 0), true},
        {"lesson below the completed course", header("Ria", 0, -7, ActivityCode::KARA, 0), true},
        {"the last lesson", header("Ria", 0, 19, ActivityCode::READ, 1) + record(kOne), false},
        {"the completed course", header("Ria", 3, -1, ActivityCode::DONE, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.write("Ria.vtp", c.bytes);
        Player player;
        const PlayerOpened opened = player.open("Ria");
        ASSERT_EQ(opened, PlayerOpened::Existing);
        EXPECT_EQ(player.isDamaged(), c.damaged);
        EXPECT_EQ(player.lesson(), fieldAt(c.bytes, 36));
        {
            AlertRecorder alerts;
            player.warnIfNotKept(opened);
            ASSERT_EQ(alerts.boxes().size(), c.damaged ? 1u : 0u);
            if (c.damaged) {
                EXPECT_EQ(alerts.boxes()[0].caption, "Warning");
                EXPECT_NE(alerts.boxes()[0].text.find("\"Ria\" is damaged"), std::string::npos)
                    << alerts.boxes()[0].text;
            }
        }
        add(player, kToday);
        AlertRecorder quiet;
        EXPECT_TRUE(player.save());
        EXPECT_TRUE(quiet.boxes().empty()) << "the damage was told at sign-in";
        const std::string saved = readBytes(data / "Ria.vtp");
        EXPECT_EQ(saved.substr(32, 12), c.bytes.substr(32, 12)) << "score, lesson and activity";
        player.close();
    }
}

// Whatever the count field says, every whole result in the file is read and survives the next
// save; a count beyond the file reads as far as the file goes.
TEST_F(DamagedPlayerFileTest, ADamagedResultCountKeepsEveryWholeResultPresent) {
    const struct {
        const char* what;
        std::string bytes;
        std::vector<int32_t> read;
        bool damaged;
    } cases[] = {
        {"count -7 with two results",
         header("Kit", 0, 2, ActivityCode::PATN, -7) + record(kOne) + record(kTwo),
         {18, 20},
         true},
        {"count 1 with three results",
         header("Kit", 0, 2, ActivityCode::PATN, 1) + record(kOne) + record(kTwo) + record(kThree),
         {18, 20, 7},
         true},
        {"count 0 with one result and a cut-off tail",
         header("Kit", 0, 2, ActivityCode::PATN, 0) + record(kOne) + record(kTwo).substr(0, 9),
         {18},
         true},
        {"count 5 with two results",
         header("Kit", 0, 2, ActivityCode::PATN, 5) + record(kOne) + record(kTwo),
         {18, 20},
         true},
        {"sound",
         header("Kit", 0, 2, ActivityCode::PATN, 2) + record(kOne) + record(kTwo),
         {18, 20},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.write("Kit.vtp", c.bytes);
        Player player;
        ASSERT_EQ(player.open("Kit"), PlayerOpened::Existing);
        EXPECT_EQ(player.isDamaged(), c.damaged);
        EXPECT_EQ(correctOf(player.results()), c.read);
        add(player, kToday);
        ASSERT_TRUE(player.save());
        player.close();

        std::vector<int32_t> expected = c.read;
        expected.push_back(kToday.correct);
        Player again;
        ASSERT_EQ(again.open("Kit"), PlayerOpened::Existing);
        EXPECT_EQ(correctOf(again.results()), expected);
        EXPECT_FALSE(again.isDamaged()) << "the save wrote a whole, sound record";
        again.close();
    }
}

// A gigabyte of holes behind a count of 0x7fffffff: signing in reads a bounded part, the child is
// told the file is damaged, and the save writes a bounded file instead of a gigabyte of zeros.
TEST_F(DamagedPlayerFileTest, AHugeSparseFileIsReadAndWrittenOnlyWithinTheBound) {
    constexpr off_t kGiB = off_t(1) << 30;
    const std::string path =
        data.write("Max.vtp", header("Max", 0, 3, ActivityCode::RECY, 0x7fffffff) + record(kOne));
    ASSERT_EQ(::truncate(path.c_str(), kGiB), 0);
    constexpr int64_t kMostFileBytes =
        kPlayerHeaderBytes + int64_t(kMostResults) * kTestResultBytes;

    Player player;
    const PlayerOpened opened = player.open("Max");
    ASSERT_EQ(opened, PlayerOpened::Existing);
    EXPECT_TRUE(player.isDamaged());
    ASSERT_EQ(player.results().size(), size_t(kMostResults));
    EXPECT_EQ(player.results()[0].correct, kOne.correct);
    AlertRecorder alerts;
    player.warnIfNotKept(opened);
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_NE(alerts.boxes()[0].text.find("\"Max\" is damaged"), std::string::npos);

    add(player, kToday);
    ASSERT_TRUE(player.save());
    player.close();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_LE(int64_t(info.st_size), kMostFileBytes);
    EXPECT_LE(int64_t(info.st_blocks) * 512, kMostFileBytes + 65536) << "no gigabyte of zeros";

    Player again;
    ASSERT_EQ(again.open("Max"), PlayerOpened::Existing);
    EXPECT_FALSE(again.isDamaged());
    ASSERT_EQ(again.results().size(), size_t(kMostResults));
    EXPECT_EQ(again.results().back().correct, kToday.correct) << "the newest result is kept";
    again.close();
}
