#include "players/TeacherPassword.h"

#include "platform/boxes/PasswordBox.h"
#include "platform/system/PasswordHash.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"
#include "support/AlertRecorder.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

class TeacherPasswordTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gSettings.setPathsForTesting(data.path().c_str(), "");
        platform::setLeastHashCostForTesting(true);
    }
    void TearDown() override {
        platform::setLeastHashCostForTesting(false);
        platform::setPasswordBoxHook(nullptr);
        gSettings.setPathsForTesting("", "");
    }
    std::string stored() const { return readBytes(data / kTeacherPasswordFileName); }

    TempFolder data;
};

} // namespace

TEST_F(TeacherPasswordTest, SetWrongRightAndRemoved) {
    EXPECT_FALSE(teacherPasswordSet());
    EXPECT_TRUE(checkTeacherPassword("anything")) << "nothing to check while none is set";

    ASSERT_TRUE(setTeacherPassword("Correct Horse 7"));
    EXPECT_TRUE(teacherPasswordSet());
    EXPECT_TRUE(checkTeacherPassword("Correct Horse 7"));
    for (const char* wrong : std::initializer_list<const char*>{"correct horse 7", "Correct Horse",
                                                                "Correct Horse 77", "", nullptr})
        EXPECT_FALSE(checkTeacherPassword(wrong)) << (wrong ? wrong : "(null)");

    ASSERT_TRUE(setTeacherPassword("second"));
    EXPECT_FALSE(checkTeacherPassword("Correct Horse 7"));
    EXPECT_TRUE(checkTeacherPassword("second"));

    ASSERT_TRUE(setTeacherPassword(""));
    EXPECT_FALSE(teacherPasswordSet());
    EXPECT_FALSE(std::filesystem::exists(data / kTeacherPasswordFileName));
    EXPECT_TRUE(setTeacherPassword("")) << "removing what is not there is no failure";
}

TEST_F(TeacherPasswordTest, TheFileHoldsASaltedHashNotThePasswordAndIsNoPlayer) {
    ASSERT_TRUE(setTeacherPassword("owl-and-pussycat"));
    const std::string first = stored();
    EXPECT_EQ(first.find("owl"), std::string::npos);
    EXPECT_EQ(first.rfind("$argon2id$", 0), 0u) << first;
    EXPECT_EQ(first.back(), '\n');
    EXPECT_EQ(std::filesystem::directory_iterator(data.path())->path().filename(),
              kTeacherPasswordFileName)
        << "the safe write leaves no temporary behind";

    ASSERT_TRUE(setTeacherPassword("owl-and-pussycat"));
    EXPECT_NE(stored(), first) << "a fresh salt every time";
    EXPECT_TRUE(listPlayers(true).size() == 1 && listPlayers(false).empty());
}

TEST_F(TeacherPasswordTest, ADamagedFileLetsNobodyInUntilItIsRemoved) {
    data.write(kTeacherPasswordFileName, "");
    EXPECT_TRUE(teacherPasswordSet());
    EXPECT_FALSE(checkTeacherPassword(""));
    data.write(kTeacherPasswordFileName, "$argon2id$v=19$m=8,t=1,p=1$garbage\n");
    EXPECT_FALSE(checkTeacherPassword("garbage"));
    ASSERT_TRUE(setTeacherPassword("fresh"));
    EXPECT_TRUE(checkTeacherPassword("fresh"));
}

TEST_F(TeacherPasswordTest, WithoutADataFolderNothingIsStored) {
    gSettings.setPathsForTesting((data / "missing").c_str(), "");
    EXPECT_FALSE(setTeacherPassword("x"));
    EXPECT_FALSE(teacherPasswordSet());
    EXPECT_FALSE(std::filesystem::exists(data / "missing"));
}

TEST_F(TeacherPasswordTest, TheSignInAsksOnlyWhenSetAndWarnsOfAWrongPassword) {
    AlertRecorder alerts;
    std::optional<std::string> answer;
    int asked = 0;
    platform::setPasswordBoxHook([&](const std::string&, const std::string&) {
        ++asked;
        return answer;
    });
    EXPECT_TRUE(teacherMayEnter());
    EXPECT_EQ(asked, 0);

    ASSERT_TRUE(setTeacherPassword("owl"));
    struct Case {
        std::optional<std::string> typed;
        bool enters;
        size_t warnings;
    } cases[] = {{"owl", true, 0}, {"Owl", false, 1}, {std::nullopt, false, 0}};
    for (const Case& c : cases) {
        answer = c.typed;
        alerts.clear();
        EXPECT_EQ(teacherMayEnter(), c.enters) << c.typed.value_or("(cancelled)");
        ASSERT_EQ(alerts.boxes().size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(alerts.boxes()[0].caption, "Warning");
            EXPECT_EQ(alerts.boxes()[0].text.find("Owl"), std::string::npos)
                << "the typed password is never shown";
        }
    }
    EXPECT_EQ(asked, 3);
}

// A password file that cannot hold a hash (a FIFO, a folder, a link, damaged text) is said as
// such at once, without asking for a password and without hanging; the teacher stays out.
TEST_F(TeacherPasswordTest, APasswordFileThatHoldsNoHashIsSaidAtOnce) {
    const std::string path = data / kTeacherPasswordFileName;
    const struct {
        const char* what;
        std::function<void()> make;
        const char* said;
    } cases[] = {
        {"a FIFO", [&] { ::mkfifo(path.c_str(), 0666); }, "could not be read"},
        {"a link to a hash",
         [&] {
             data.write("elsewhere", *platform::hashPassword("x") + "\n");
             std::filesystem::create_symlink(data / "elsewhere", path);
         },
         "could not be read"},
        {"damaged text", [&] { data.write(kTeacherPasswordFileName, "not a hash\n"); }, "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        int asked = 0;
        platform::setPasswordBoxHook([&](const std::string&, const std::string&) {
            ++asked;
            return std::optional<std::string>("x");
        });
        AlertRecorder alerts;
        EXPECT_FALSE(teacherMayEnter());
        EXPECT_EQ(asked, 0);
        ASSERT_EQ(alerts.boxes().size(), 1u);
        EXPECT_NE(alerts.boxes()[0].text.find(c.said), std::string::npos) << alerts.boxes()[0].text;
        EXPECT_NE(alerts.boxes()[0].text.find(kTeacherPasswordFileName), std::string::npos);
        std::filesystem::remove(path);
    }
}
