// Opening the audio output on machines without one, for real: a process of its own
// (children/AudioOpenChild.cpp) opens it with the environment of each case, pointed at a sound
// server socket that does not exist and with autospawn off, on this machine without a sound
// card; everything it writes to standard error is read back.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Opened {
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool soundCardPresent() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

class AudioOpenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (soundCardPresent())
            GTEST_SKIP() << "this machine has a sound card";
        dir_ = fs::temp_directory_path() /
               ("vt-audio-open-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "runtime");
        fs::permissions(dir_ / "runtime", fs::perms::owner_all);
        std::ofstream(dir_ / "client.conf") << "autospawn = no\n";
    }
    void TearDown() override {
        if (!dir_.empty())
            fs::remove_all(dir_);
    }

    // Runs the child with a clean environment plus `extra` ("NAME=value").
    Opened open(const std::vector<std::string>& extra) {
        std::vector<std::string> env = {
            "HOME=" + dir_.string(),
            "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(),
            "PULSE_SERVER=unix:" + (dir_ / "runtime" / "no-server").string(),
            "PULSE_CLIENTCONFIG=" + (dir_ / "client.conf").string(),
        };
        if (const char* path = std::getenv("PATH"))
            env.push_back(std::string("PATH=") + path);
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (dir_ / "out").string();
        const std::string err = (dir_ / "err").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        char program[] = VT_AUDIO_OPEN_CHILD;
        char* argv[] = {program, nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return {"not started", ""};
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {"ended badly", slurp(err)};
        return {slurp(out), slurp(err)};
    }

    fs::path dir_;
};

// Without a server or a card the program says so in one line of its own, with the reason, and
// none of the libraries' lines (ALSA's "cannot find card", OpenAL's log) reach the terminal.
// A device that opens says nothing.
TEST_F(AudioOpenTest, NoDeviceIsOneLineOfOursWithItsReason) {
    struct Case {
        std::vector<std::string> env;
        const char* out;
        const char* err;
    } cases[] = {
        {{},
         "device=0\n",
         "Vocky Tappit Assessment: no sound server is running and no sound card was found; "
         "running silent.\n"},
        {{"ALSOFT_DRIVERS=alsa"},
         "device=0\n",
         "Vocky Tappit Assessment: no output of ALSOFT_DRIVERS=alsa could be opened; running "
         "silent.\n"},
        {{"ALSOFT_DRIVERS=null"}, "device=1\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env.empty() ? "the program's own choice" : c.env[0]);
        const Opened opened = open(c.env);
        EXPECT_EQ(opened.out, c.out);
        EXPECT_EQ(opened.err, c.err);
    }
}

} // namespace
