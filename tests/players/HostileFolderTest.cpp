// What a folder others can write, or a flaky file server, does to a save, and what the child and
// the teacher are told: a planted file's set-ID and execute bits never survive a save; a sparse
// answers file of gigabytes is refused by its size, never read; a connection dropped in the
// middle of a session is said as such, and a list that cannot be read is said, never shown as an
// empty class; a file deleted on the server that the mount still shows for a moment is waited
// out, so a new child is not told that nothing will be saved.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include "LoopbackMount.h"
#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const TestResult kEarlier{ActivityCode::TEST, 0x11111111u, kPreTestList, 18, 22, 95260};
const TestResult kToday{ActivityCode::TEST, 0x44444444u, 6, 21, 22, 80000};

std::string texts(const AlertRecorder& alerts) {
    std::string all;
    for (const RecordedBox& box : alerts.boxes())
        all += "[" + box.text + "]";
    return all;
}

bool takeTest(const char* name) {
    Player player;
    player.open(name);
    add(player, kToday);
    player.addAnswers({{kToday.finishedAt, kToday.list, "cake", "kake", false}});
    const bool saved = player.save();
    player.close();
    return saved;
}

class HostileFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        data.write("Anna.vtp", header("Anna", 1, 2, ActivityCode::TEST, 1) + record(kEarlier));
        gSettings.setPathsForTesting(data.path().c_str(), "");
    }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }

    TempFolder data;
};

} // namespace

TEST_F(HostileFolderTest, ASaveWritesReadAndWriteBitsOnly) {
    for (const fs::perms planted :
         {fs::perms(06777), fs::perms(04755), fs::perms(0777), fs::perms(02666), fs::perms(0640)}) {
        SCOPED_TRACE(std::to_string(int(planted)));
        data.write("Anna.answers", answersFileText({}));
        for (const char* name : {"Anna.vtp", "Anna.answers"})
            fs::permissions(data / name, planted);
        AlertRecorder alerts;
        EXPECT_TRUE(takeTest("Anna")) << texts(alerts);
        for (const char* name : {"Anna.vtp", "Anna.answers"}) {
            const auto mode = fs::status(data / name).permissions();
            EXPECT_EQ(mode & fs::perms(07111), fs::perms::none) << name;
            EXPECT_EQ(mode & fs::perms::owner_read, fs::perms::owner_read) << name;
        }
    }
}

TEST_F(HostileFolderTest, ASparseAnswersFileOfGigabytesIsRefusedByItsSize) {
    data.write("Anna.answers", "VT Answers 1\n");
    fs::resize_file(data / "Anna.answers", 4ull << 30);
    AlertRecorder alerts;
    EXPECT_FALSE(takeTest("Anna"));
    ASSERT_EQ(alerts.boxes().size(), 1u) << texts(alerts);
    EXPECT_NE(alerts.boxes()[0].text.find("larger than 64 MB"), std::string::npos) << texts(alerts);
    EXPECT_NE(alerts.boxes()[0].text.find(data / "Anna.answers"), std::string::npos);
    EXPECT_EQ(fs::file_size(data / "Anna.answers"), 4ull << 30) << "left as it was";
    Player anna;
    ASSERT_TRUE(anna.openForReading("Anna"));
    EXPECT_EQ(anna.results().size(), 2u) << "the result itself is kept";
}

TEST_F(HostileFolderTest, ADroppedConnectionIsSaidAsSuchAndNeverShownAsAnEmptyClass) {
    TempFolder work;
    LoopbackMount network(data.path(), work.path());
    if (!network.ready())
        GTEST_SKIP() << "no network mount on this machine: " << network.why();
    gSettings.setPathsForTesting(network.mount(0).c_str(), "");
    AlertRecorder alerts;
    Player anna;
    ASSERT_EQ(anna.open("Anna"), PlayerOpened::Existing);
    add(anna, kToday);
    ASSERT_TRUE(network.dropConnection(0));
    EXPECT_FALSE(anna.save());
    ASSERT_EQ(alerts.boxes().size(), 1u) << texts(alerts);
    EXPECT_NE(texts(alerts).find("the data folder cannot be reached"), std::string::npos)
        << texts(alerts);
    EXPECT_EQ(texts(alerts).find("deleted"), std::string::npos) << texts(alerts);

    bool read = true;
    EXPECT_EQ(listPlayerEntriesIn(network.mount(0).c_str(), true, &read).size(), 1u);
    EXPECT_FALSE(read) << "a folder that cannot be listed is not an empty class";
    alerts.clear();
    warnPlayerListUnread();
    EXPECT_NE(texts(alerts).find("cannot be reached"), std::string::npos) << texts(alerts);
    EXPECT_NE(texts(alerts).find(network.mount(0)), std::string::npos) << texts(alerts);
}

TEST_F(HostileFolderTest, AFileDeletedOnTheServerThatTheMountStillShowsIsWaitedOut) {
    TempFolder work;
    LoopbackMount network(data.path(), work.path());
    if (!network.ready())
        GTEST_SKIP() << "no network mount on this machine: " << network.why();
    const std::string view = network.mount(0);
    gSettings.setPathsForTesting(view.c_str(), "");
    ASSERT_EQ(listPlayersIn(view.c_str(), false).size(), 1u); // the mount has seen the file
    ASSERT_TRUE(fs::exists(view + "/Anna.vtp"));
    fs::remove(data / "Anna.vtp"); // deleted on the server, by another machine
    AlertRecorder alerts;
    Player anna;
    const PlayerOpened opened = anna.open("Anna");
    anna.warnIfNotKept(opened);
    EXPECT_EQ(opened, PlayerOpened::Created) << texts(alerts);
    EXPECT_TRUE(alerts.boxes().empty()) << texts(alerts);
    add(anna, kToday);
    EXPECT_TRUE(anna.save());
}
