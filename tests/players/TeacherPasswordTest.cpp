/*
 * Checks the teacher's password: setting, checking and removing it, what the stored file holds,
 * and how teacherMayEnter lets a teacher in or keeps them out. A fixture points the settings at a
 * fresh data folder and turns on the least hash cost, and on tear-down undoes both and clears the
 * password box hook. The sign-in tests install a hook that answers in place of the password box
 * and count how often it is asked, while an AlertRecorder captures the warnings. Later cases plant
 * FIFOs, links, damaged text and folders of other accounts where the hash would be. They expect
 * one warning at once, naming where, with no password asked.
 */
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
#include <unistd.h>

namespace {

class TeacherPasswordTest : public ::testing::Test {
  protected:
    // Points the settings' data path at the fresh folder; the second path is left empty.
    void SetUp() override {
        gSettings.setPathsForTesting(data.path().c_str(), "");
        // Keeps each hash quick in tests; TearDown turns it back off.
        platform::setLeastHashCostForTesting(true);
    }
    void TearDown() override {
        platform::setLeastHashCostForTesting(false);
        // Cleared so that a later test meets the real password box unless it installs its own
        // hook.
        platform::setPasswordBoxHook(nullptr);
        gSettings.setPathsForTesting("", "");
    }
    // The stored file's bytes, or an empty string when the file is missing.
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
    // A null pointer is among the refused inputs, so checkTeacherPassword must take null and
    // answer false.
    for (const char* wrong : std::initializer_list<const char*>{"correct horse 7", "Correct Horse",
                                                                "Correct Horse 77", "", nullptr})
        EXPECT_FALSE(checkTeacherPassword(wrong)) << (wrong ? wrong : "(null)");

    ASSERT_TRUE(setTeacherPassword("second"));
    EXPECT_FALSE(checkTeacherPassword("Correct Horse 7"));
    EXPECT_TRUE(checkTeacherPassword("second"));

    // The empty password removes the stored one along with its file.
    ASSERT_TRUE(setTeacherPassword(""));
    EXPECT_FALSE(teacherPasswordSet());
    EXPECT_FALSE(std::filesystem::exists(data / kTeacherPasswordFileName));
    EXPECT_TRUE(setTeacherPassword("")) << "removing what is not there is no failure";
}

TEST_F(TeacherPasswordTest, TheFileHoldsASaltedHashNotThePasswordAndIsNoPlayer) {
    ASSERT_TRUE(setTeacherPassword("owl-and-pussycat"));
    const std::string first = stored();
    EXPECT_EQ(first.find("owl"), std::string::npos);
    // The file is one argon2id hash line: it starts with the prefix and ends in a newline.
    EXPECT_EQ(first.rfind("$argon2id$", 0), 0u) << first;
    EXPECT_EQ(first.back(), '\n');
    EXPECT_EQ(std::filesystem::directory_iterator(data.path())->path().filename(),
              kTeacherPasswordFileName)
        << "the safe write leaves no temporary behind";

    ASSERT_TRUE(setTeacherPassword("owl-and-pussycat"));
    // The same password hashed twice gives two different files, each hash having its own salt.
    EXPECT_NE(stored(), first) << "a fresh salt every time";
    EXPECT_TRUE(listPlayers(true).size() == 1 && listPlayers(false).empty());
}

TEST_F(TeacherPasswordTest, ADamagedFileLetsNobodyInUntilItIsRemoved) {
    // An empty file still counts as a set password, so damage never opens the way as a missing
    // password would.
    data.write(kTeacherPasswordFileName, "");
    EXPECT_TRUE(teacherPasswordSet());
    EXPECT_FALSE(checkTeacherPassword(""));
    // Has the form of an argon2id hash but holds none, so no password matches it.
    data.write(kTeacherPasswordFileName, "$argon2id$v=19$m=8,t=1,p=1$garbage\n");
    EXPECT_FALSE(checkTeacherPassword("garbage"));
    // A new password replaces the damaged file and works at once.
    ASSERT_TRUE(setTeacherPassword("fresh"));
    EXPECT_TRUE(checkTeacherPassword("fresh"));
}

TEST_F(TeacherPasswordTest, WithoutADataFolderNothingIsStored) {
    // The named data folder does not exist, and setting a password must not create it.
    gSettings.setPathsForTesting((data / "missing").c_str(), "");
    EXPECT_FALSE(setTeacherPassword("x"));
    EXPECT_FALSE(teacherPasswordSet());
    EXPECT_FALSE(std::filesystem::exists(data / "missing"));
}

TEST_F(TeacherPasswordTest, TheSignInAsksOnlyWhenSetAndWarnsOfAWrongPassword) {
    AlertRecorder alerts;
    std::optional<std::string> answer;
    int asked = 0;
    // Stands in for the password box: counts each call and answers with whatever `answer` holds,
    // nullopt standing for a cancelled box.
    platform::setPasswordBoxHook([&](const std::string&, const std::string&) {
        ++asked;
        return answer;
    });
    // No password is set yet, so entry needs no box.
    EXPECT_TRUE(teacherMayEnter());
    EXPECT_EQ(asked, 0);

    ASSERT_TRUE(setTeacherPassword("owl"));
    // A right password enters silently, a wrong one is refused with one warning, and a cancelled
    // box is refused without one.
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
    // One box per case, three in all.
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
             // A real hash reached only through the link, so refusing it shows the link itself is
             // refused, not its content.
             data.write("elsewhere", *platform::hashPassword("x") + "\n");
             std::filesystem::create_symlink(data / "elsewhere", path);
         },
         "could not be read"},
        {"damaged text", [&] { data.write(kTeacherPasswordFileName, "not a hash\n"); }, "damaged"},
    };
    // Each case plants its entry, expects exactly one warning naming the file and the trouble with
    // no box asked, and removes the entry before the next case.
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

// A folder of the teacher's own, named in the settings, is trusted only while no account but its
// owner and root can change it or any folder above it; a hash file there must be its owner's and
// writable by it alone. Whatever is wrong is said at once, naming where, and nobody gets in; once
// the folder is named, only its owner's account signs in without a password, and only while no
// file is there. These run as root, which stands for "this account" where it owns the folder.
TEST_F(TeacherPasswordTest, AFolderOfTheTeachersOwnIsTrustedOnlyWhileNoOtherAccountCanChangeIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give folders to other accounts";
    // Numeric ids of the teacher and of another account; as root the test can give folders to
    // either.
    constexpr uid_t kTeacher = 61003;
    constexpr uid_t kOther = 61004;
    std::filesystem::permissions(data.path(), std::filesystem::perms(0755));
    const std::string hash = *platform::hashPassword("owl") + "\n";
    // Makes `path` a folder of `owner` with `mode`.
    const auto folder = [](const std::string& path, uid_t owner, mode_t mode) {
        std::filesystem::create_directories(path);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    };
    // Writes the hash into `in` and gives the file `owner` and `mode`; it returns the folder, as
    // the settings take it.
    const auto hashIn = [&](const std::string& in, uid_t owner, mode_t mode) {
        const std::string path = in + "/" + kTeacherPasswordFileName;
        // TempFolder::write takes a name under its own folder, so the folder's path and the slash
        // are cut off the front.
        data.write(path.substr(data.path().size() + 1), hash);
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return in;
    };
    const std::string r = data.path();
    const struct {
        const char* what;
        std::function<std::string()> layOut; // the folder named in the settings
        bool enters;
        std::string said;     // part of the one warning; empty for none
        bool trusted = false; // the folder: a password may be stored there
    } cases[] = {
        {"the teacher's folder and hash",
         [&] { return hashIn(folder(r + "/a/t", kTeacher, 0755), kTeacher, 0644); }, true, "",
         true},
        {"under a sticky folder open to all, in root's folder",
         [&] {
             // Both folders belong to root, and the sticky bit keeps other accounts from renaming
             // or deleting root's folder, so this way up passes.
             folder(r + "/b/sticky", 0, 01777);
             folder(r + "/b/sticky/root", 0, 0755);
             return hashIn(folder(r + "/b/sticky/root/t", kTeacher, 0755), kTeacher, 0644);
         },
         true, "", true},
        {"no such folder", [&] { return r + "/c/none"; }, false, r + "/c\" is missing, on the way"},
        {"a folder its group may write",
         [&] { return hashIn(folder(r + "/d/t", kTeacher, 02775), kTeacher, 0644); }, false,
         r + "/d/t\" may be changed by other accounts"},
        {"a folder above open to all",
         [&] {
             folder(r + "/e/open", 0, 0777);
             return hashIn(folder(r + "/e/open/t", kTeacher, 0755), kTeacher, 0644);
         },
         false, r + "/e/open\" may be changed by other accounts"},
        {"a folder made first in a sticky folder open to all",
         [&] {
             // Here t sits straight in the sticky folder open to all, and the warning names that
             // folder rather than t.
             folder(r + "/f/sticky", 0, 01777);
             return hashIn(folder(r + "/f/sticky/t", kTeacher, 0755), kTeacher, 0644);
         },
         false, r + "/f/sticky\" may be changed by other accounts"},
        {"a folder above of another account",
         [&] {
             folder(r + "/g/other", kOther, 0755);
             return hashIn(folder(r + "/g/other/t", kTeacher, 0755), kTeacher, 0644);
         },
         false, r + "/g/other\" belongs to another account"},
        {"a link on the way",
         [&] {
             hashIn(folder(r + "/h/real/t", kTeacher, 0755), kTeacher, 0644);
             // The real folder would pass, but the path named goes through a link.
             std::filesystem::create_directory_symlink(r + "/h/real", r + "/h/link");
             return r + "/h/link/t";
         },
         false, r + "/h/link\" is a link"},
        {"a path that is not full", [&] { return std::string("t"); }, false, "is not a full path"},
        {"a hash of another account",
         [&] { return hashIn(folder(r + "/i/t", kTeacher, 0755), kOther, 0644); }, false,
         "was changed by another account", true},
        {"a hash others may write",
         [&] { return hashIn(folder(r + "/j/t", kTeacher, 0755), kTeacher, 0666); }, false,
         "was changed by another account", true},
        {"a FIFO for the hash",
         [&] {
             // The hash's place holds a FIFO, which must be reported as unreadable without being
             // opened in a way that blocks.
             folder(r + "/k/t", kTeacher, 0755);
             ::mkfifo((r + "/k/t/" + kTeacherPasswordFileName).c_str(), 0644);
             return r + "/k/t";
         },
         false, "could not be read"},
        {"no hash, on an account that does not own the folder",
         [&] { return folder(r + "/l/t", kTeacher, 0755); }, false,
         r + "/l/t/" + kTeacherPasswordFileName + "\" is missing", true},
        {"no hash, on the account that owns the folder",
         [&] { return folder(r + "/m/t", 0, 0755); }, true, "No teacher's password is set", true},
    };
    int asked = 0;
    // Every case answers the box with the right password, so only the trust checks decide whether
    // the teacher enters.
    platform::setPasswordBoxHook([&](const std::string&, const std::string&) {
        ++asked;
        return std::optional<std::string>("owl");
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // layOut builds the case's files and returns the folder the settings then name.
        gSettings.setPasswordFolderForTesting(c.layOut().c_str());
        AlertRecorder alerts;
        asked = 0;
        EXPECT_EQ(teacherMayEnter(), c.enters);
        // A password counts as set when the box was asked or entry was refused. Only the no-hash
        // case of the folder's owner enters unasked, with a note that no password is set. Without
        // a hash, an account that does not own the folder is kept out and told the file is
        // missing.
        EXPECT_EQ(teacherPasswordSet(), asked > 0 || !c.enters);
        ASSERT_EQ(alerts.boxes().size(), c.said.empty() ? 0u : 1u);
        if (!c.said.empty()) {
            EXPECT_NE(alerts.boxes()[0].text.find(c.said), std::string::npos)
                << alerts.boxes()[0].text;
        }
        // Nothing is ever stored where the folder cannot be trusted.
        if (!c.trusted) {
            EXPECT_FALSE(setTeacherPassword("mine"));
        }
    }
}
