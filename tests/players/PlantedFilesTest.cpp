// Whatever another account plants in the data folder under a name the program opens, makes or
// renames there (a FIFO, a symbolic link, a folder, a sparse file of gigabytes) costs a child a
// moment at most: the player list, the password check, a sign-in, a test kept beside the player
// file and a save all return, on a local folder and on a network mount of it. Each case runs in a
// forked child that a watchdog ends after a minute; only a hang trips it, never a slow machine.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"
#include "players/TeacherPassword.h"

#include "LoopbackMount.h"
#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kHungAfterSeconds = 60;

const TestResult kEarlier{ActivityCode::TEST, 0x11111111u, kPreTestList, 18, 22, 95260};
const TestResult kToday{ActivityCode::TEST, 0x44444444u, 6, 21, 22, 80000};

enum class Plant { Fifo, Link, Folder, Sparse };

const char* nameOf(Plant plant) {
    switch (plant) {
    case Plant::Fifo:
        return "FIFO";
    case Plant::Link:
        return "link";
    case Plant::Folder:
        return "folder";
    case Plant::Sparse:
        return "sparse 4 GB file";
    }
    return "?";
}

// Every name the program opens, makes or renames in the data folder for the child "Anna" and
// the teacher, with whether Anna's save must still get through with something planted there.
struct Name {
    const char* name;
    bool saveGoesThrough;
};
const Name kNames[] = {
    {"Anna.vtp", false},                                              // the player file
    {"Anna.answers", false},                                          // the answers file
    {"Anna.kept", false},                                             // the kept-tests file
    {kTeacherPasswordFileName, true},                                 // the password file
    {".Anna.vtp.lock", true},                                         // the player file's lock
    {".Anna.answers.lock", true},                                     // the answers file's lock
    {".Anna.kept.lock", true},                                        // the kept-tests file's lock
    {".Anna.vtp.lock-0123456789abcdef", true},                        // a lock moved aside
    {".Anna.vtp-a1B2c3", true},                                       // a temporary
    {".Anna.vtp.0123456789abcdef.pending", true},                     // a pending test
    {".Anna.vtp.lock.0123456789abcdef.fedcba9876543210.taken", true}, // a taken lock's mark
};

void plant(Plant kind, const std::string& path, const std::string& outside) {
    switch (kind) {
    case Plant::Fifo:
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path;
        break;
    case Plant::Link:
        fs::create_symlink(outside, path);
        break;
    case Plant::Folder:
        fs::create_directory(path);
        break;
    case Plant::Sparse:
        std::ofstream(path, std::ios::binary) << "";
        fs::resize_file(path, 4ull << 30);
        break;
    }
}

// Lists the players, checks a password, signs Anna in, keeps a test on a teacher's list, saves a
// test with its answers, signs her out; tells whether the save and the keep got through and that
// everything returned.
std::string useTheFolder(const std::string& folder) {
    ::alarm(kHungAfterSeconds);
    gSettings.setPathsForTesting(folder.c_str(), "");
    AlertRecorder quiet;
    std::string seen;
    const std::vector<String> names = listPlayersIn(folder.c_str(), true);
    checkTeacherPassword("not the password");
    Player anna;
    anna.open("Anna");
    const bool kept = anna.keepTest({kToday.finishedAt - 60,
                                     KeptKind::TeacherList,
                                     "k12",
                                     "Week 12",
                                     1,
                                     1,
                                     9000,
                                     {{kToday.finishedAt - 60, 0, "night", "night", true}}});
    add(anna, kToday);
    anna.addAnswers({{kToday.finishedAt, kToday.list, "cake", "cake", true}});
    seen += anna.save() ? "saved" : "not saved";
    seen += kept ? ", kept" : ", not kept";
    anna.close();
    ::alarm(0);
    return seen + ", returned";
}

class PlantedFilesTest : public ::testing::Test {
  protected:
    // Plants every kind under every name in a fresh folder `folder` (seen by the program as
    // `view`), runs useTheFolder there and checks it returned; `where` names the case.
    void plantEverywhere(const std::string& folder, const std::string& view, const char* where) {
        const std::string outside = elsewhere.write("target.vtp", header("Target", 0, 0, 0, 0));
        int round = 0;
        for (const Name& name : kNames) {
            for (const Plant kind : {Plant::Fifo, Plant::Link, Plant::Folder, Plant::Sparse}) {
                const std::string sub = "case" + std::to_string(round++);
                const std::string here = folder + "/" + sub;
                fs::create_directory(here);
                if (std::string(name.name) != "Anna.vtp")
                    std::ofstream(here + "/Anna.vtp", std::ios::binary)
                        << header("Anna", 1, 2, ActivityCode::TEST, 1) + record(kEarlier);
                plant(kind, here + "/" + name.name, outside);
                const std::string seen =
                    runInChild({}, [&] { return useTheFolder(view + "/" + sub); });
                const std::string label =
                    std::string(where) + ": a " + nameOf(kind) + " as " + name.name;
                EXPECT_NE(seen.find("returned"), std::string::npos)
                    << label << " held the program up (or ended it): " << seen;
                if (name.saveGoesThrough) {
                    EXPECT_EQ(seen.rfind("saved, kept", 0), 0u) << label << ": " << seen;
                }
                EXPECT_EQ(readBytes(outside), header("Target", 0, 0, 0, 0))
                    << label << ": the link was followed";
            }
        }
    }

    TempFolder data, elsewhere;
};

TEST_F(PlantedFilesTest, NothingPlantedOnALocalFolderHoldsAChildUp) {
    plantEverywhere(data.path(), data.path(), "local folder");
}

TEST_F(PlantedFilesTest, NothingPlantedOnANetworkMountHoldsAChildUp) {
    TempFolder work;
    LoopbackMount network(data.path(), work.path());
    if (!network.ready())
        GTEST_SKIP() << "no network mount on this machine: " << network.why();
    plantEverywhere(data.path(), network.mount(0), "network mount");
}

} // namespace
