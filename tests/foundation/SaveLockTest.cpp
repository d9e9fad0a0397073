// Saves of one file never overlap, also between machines whose locks do not reach each other:
// the lock file ".<name>.lock" beside the file. Its holder may be a save killed half-way on this
// machine (taken away at once), another machine (taken away only after it has stayed the same
// for ten seconds of our own waiting), or another machine that keeps saving (never taken away:
// the save gives up and says the file is busy). Waiting is counted through the busy pause, so
// these tests never sleep.
#include "foundation/FileSpec.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaveLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vt-savelock-XXXXXX";
        root = ::mkdtemp(pattern);
        std::ofstream(root / "Kim.vtp", std::ios::binary) << "old";
    }
    void TearDown() override {
        FileSpec::setBusyPauseForTesting(nullptr);
        fs::remove_all(root);
    }
    bool replace(const std::string& bytes, FileSpec::Problem* problem = nullptr) {
        FileSpec file;
        file.setFromPath((root / "Kim.vtp").c_str());
        const bool done = file.replaceWith(bytes.data(), int32_t(bytes.size()));
        if (problem)
            *problem = file.problem();
        return done;
    }
    // A lock as another machine's copy of the program leaves it.
    void plantForeignLock(int save) {
        char token[17];
        std::snprintf(token, sizeof token, "%016x", save);
        std::ofstream(root / ".Kim.vtp.lock")
            << "classroom-7 0b5e3c1a-0000-4000-8000-000000000000 4242 1000 " << token << "\n";
    }

    fs::path root;
};

} // namespace

TEST_F(SaveLockTest, ASaveKilledWhileHoldingTheLockDoesNotHoldUpTheNext) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileSpec file;
        file.setFromPath((root / "Kim.vtp").c_str());
        file.rewriteWith([](std::vector<uint8_t>&) {
            ::raise(SIGKILL); // in the middle of the save, the lock held
            return false;
        });
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(root / ".Kim.vtp.lock"));

    int pauses = 0;
    FileSpec::setBusyPauseForTesting([&] { ++pauses; });
    EXPECT_TRUE(replace("new"));
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(contentOf(root / "Kim.vtp"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(root), {}), 1) << "no lock or temporary left";
}

TEST_F(SaveLockTest, AnotherMachinesLockIsTakenOnlyOnceItHasStayedTheSameForLong) {
    plantForeignLock(1);
    int pauses = 0;
    FileSpec::setBusyPauseForTesting([&] {
        ++pauses;
        // Still there after 500 pauses (five seconds): a machine may be slow.
        if (pauses == 500) {
            EXPECT_TRUE(fs::exists(root / ".Kim.vtp.lock"));
        }
    });
    EXPECT_TRUE(replace("new"));
    EXPECT_GT(pauses, 500);
    EXPECT_EQ(contentOf(root / "Kim.vtp"), "new");
    EXPECT_FALSE(fs::exists(root / ".Kim.vtp.lock"));
    // Its holder may be a machine paused in the middle of its save: until it is done, a mark
    // says a save of the file may still come late.
    EXPECT_TRUE(FileSpec::lateSaveMayCome((root / "Kim.vtp").c_str()));
}

// Anything under a lock's name that no save made there is out of the way at once (a file that
// holds no line of ours within a second of waiting), also when the player list is made; what is
// planted is removed, a folder with something in it only moved aside.
TEST_F(SaveLockTest, SomethingPlantedAsALockNeverHoldsASaveUp) {
    const fs::path lock = root / ".Kim.vtp.lock";
    const struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"a link", [&] { fs::create_symlink(root / "Kim.vtp", lock); }},
        {"a link to nowhere", [&] { fs::create_symlink(root / "nowhere", lock); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }},
        {"an empty folder", [&] { fs::create_directory(lock); }},
        {"a folder with a file", [&] { std::ofstream(lock / "x") << "x"; }},
        {"a file of garbage", [&] { std::ofstream(lock) << "not a lock at all"; }},
        {"an empty file", [&] { std::ofstream(lock) << ""; }},
    };
    for (const bool byTheList : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (byTheList ? ", cleared by the list" : ""));
            if (std::string(c.what) == "a folder with a file")
                fs::create_directory(lock);
            c.plant();
            int pauses = 0;
            FileSpec::setBusyPauseForTesting([&] { ++pauses; });
            if (byTheList)
                FileSpec::clearAbandoned(root.c_str());
            EXPECT_TRUE(replace(c.what));
            EXPECT_LE(pauses, byTheList && std::string(c.what) != "an empty file" ? 0 : 101);
            EXPECT_EQ(contentOf(root / "Kim.vtp"), c.what);
            EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
            EXPECT_FALSE(FileSpec::lateSaveMayCome((root / "Kim.vtp").c_str()));
            for (const auto& entry : fs::directory_iterator(root))
                if (entry.path().filename() != "Kim.vtp")
                    fs::remove_all(entry.path()); // a full folder moved aside
        }
    }
}

TEST_F(SaveLockTest, AMachineThatKeepsSavingIsNeverRobbedAndTheSaveSaysBusy) {
    int pauses = 0;
    FileSpec::setBusyPauseForTesting([&] {
        if (++pauses % 100 == 0)
            plantForeignLock(pauses / 100); // its next save, a second later
    });
    plantForeignLock(0);
    FileSpec::Problem problem = FileSpec::Problem::None;
    EXPECT_FALSE(replace("new", &problem));
    EXPECT_EQ(problem, FileSpec::Problem::Busy);
    EXPECT_EQ(contentOf(root / "Kim.vtp"), "old");
    EXPECT_TRUE(fs::exists(root / ".Kim.vtp.lock")) << "the other machine's lock stays";
}

TEST_F(SaveLockTest, ALiveHolderOnThisMachineIsWaitedFor) {
    // A copy of the program in the middle of a save: it holds the lock until told to go on.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        FileSpec file;
        file.setFromPath((root / "Kim.vtp").c_str());
        file.rewriteWith([&](std::vector<uint8_t>& bytes) {
            char byte = 0;
            (void)::read(go[0], &byte, 1);
            bytes.assign({'t', 'h', 'e', 'i', 'r', 's'});
            return true;
        });
        ::_exit(0);
    }
    ::close(go[0]);
    while (!fs::exists(root / ".Kim.vtp.lock"))
        ::usleep(1000);
    int pauses = 0;
    FileSpec::setBusyPauseForTesting([&] {
        if (++pauses == 2000) { // far past the ten seconds another machine's lock gets
            ASSERT_EQ(::write(go[1], "g", 1), 1);
            ::waitpid(child, nullptr, 0);
        }
    });
    EXPECT_TRUE(replace("mine"));
    EXPECT_GE(pauses, 2000);
    EXPECT_EQ(contentOf(root / "Kim.vtp"), "mine");
    ::close(go[1]);
}
