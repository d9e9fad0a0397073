// One data folder for several accounts of one machine: two real accounts (forked children that
// take two unused uids) sign the same child in, one after the other, and each saves a test with
// its answers. Whatever the folder's kind and the accounts' umask, every result is kept, or its
// failure said once; and the answers file holds the answers of exactly the saved results.
#include "players/Player.h"
#include "players/Settings.h"
#include "players/TeacherPassword.h"

#include "TempFolder.h"
#include "support/AlertRecorder.h"
#include "support/ChildProcess.h"

#include "platform/boxes/PasswordBox.h"
#include "platform/system/PasswordHash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two accounts no one uses, and the group a shared folder belongs to.
constexpr uid_t kFirstAccount = 61001;
constexpr uid_t kSecondAccount = 61002;
constexpr gid_t kTeachersGroup = 61000;

// The account's test: signs "Kim" in, takes a test ending at `finishedAt` with two answers, and
// says what it was told: "saved", or "not saved" followed by how many warnings named Kim.
std::string takeATest(const std::string& folder, uint32_t finishedAt) {
    gSettings.setPathsForTesting(folder.c_str(), "");
    AlertRecorder alerts;
    Player player;
    player.warnIfNotKept(player.open("Kim"));
    player.addResult(ActivityCode::TEST, finishedAt, 3, 1, 2, 9000);
    player.addAnswers({{finishedAt, 3, "cat", "cat", true}, {finishedAt, 3, "dog", "dgo", false}});
    const bool saved = player.save();
    player.close();
    int warnings = 0;
    for (const RecordedBox& box : alerts.boxes())
        warnings += box.text.find("Kim") != std::string::npos ? 1 : 0;
    return saved && alerts.boxes().empty() ? "saved"
                                           : "not saved, " + std::to_string(warnings) + " warned";
}

// The end times of the results in a player file.
std::multiset<uint32_t> resultTimes(const std::string& path) {
    const std::string bytes = readBytes(path);
    std::multiset<uint32_t> times;
    for (size_t at = 48; at + 24 <= bytes.size(); at += 24) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | uint8_t(bytes[at + 4 + size_t(i)]);
        times.insert(value);
    }
    return times;
}

// The end times the answers file holds, one per answer.
std::multiset<uint32_t> answerTimes(const std::string& path) {
    std::ifstream in(path);
    std::multiset<uint32_t> times;
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line))
        times.insert(uint32_t(std::stoul(line.substr(0, line.find('\t')))));
    return times;
}

} // namespace

TEST(SharedAccountsTest, TwoAccountsSaveTheSameChildInEveryKindOfSharedFolder) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs root to act as two other accounts";
    const struct {
        const char* what;
        fs::perms mode;
        gid_t group; // the folder's group; the accounts belong to it
    } folders[] = {
        {"open to all (0777)", fs::perms(0777), 0},
        {"a group's, set-group-ID (2775)", fs::perms(02775), kTeachersGroup},
        {"open to all, sticky (1777)", fs::perms(01777), 0},
    };
    for (const auto& folder : folders) {
        for (const int umask : {022, 077}) {
            SCOPED_TRACE(std::string(folder.what) + ", umask 0" + std::to_string(umask / 8) +
                         std::to_string(umask % 8));
            TempFolder root;
            fs::permissions(root.path(), fs::perms(0755));
            const std::string data = root.makeFolder("data");
            ASSERT_EQ(::chown(data.c_str(), 0, folder.group), 0);
            ASSERT_EQ(::chmod(data.c_str(), mode_t(folder.mode)), 0);

            const std::string first =
                runInChild({.asUser = kFirstAccount, .alsoInGroup = folder.group, .umask = umask},
                           [&] { return takeATest(data, 0x1001); });
            const std::string second =
                runInChild({.asUser = kSecondAccount, .alsoInGroup = folder.group, .umask = umask},
                           [&] { return takeATest(data, 0x1002); });
            EXPECT_EQ(first, "saved");
            EXPECT_EQ(second, "saved");

            const std::multiset<uint32_t> results = resultTimes(data + "/Kim.vtp");
            EXPECT_EQ(results, (std::multiset<uint32_t>{0x1001, 0x1002}));
            std::multiset<uint32_t> answered;
            for (const uint32_t time : results)
                answered.insert({time, time}); // two answers per test
            EXPECT_EQ(answerTimes(data + "/Kim.answers"), answered);

            // Everything left is the two files, each readable and writable by both accounts, in
            // the folder's group where it has one.
            std::set<std::string> names;
            for (const auto& entry : fs::directory_iterator(data)) {
                names.insert(entry.path().filename().string());
                struct stat info {};
                ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
                if (folder.group != 0) {
                    EXPECT_EQ(info.st_gid, folder.group) << entry.path();
                    EXPECT_EQ(info.st_mode & 0060, 0060u) << entry.path();
                } else {
                    EXPECT_EQ(info.st_mode & 0006, 0006u) << entry.path();
                }
            }
            EXPECT_EQ(names, (std::set<std::string>{"Kim.vtp", "Kim.answers"}));
        }
    }
}

// A file made by an earlier version with the account's own mode (0644) cannot be changed by a
// second account: that is said, naming the child, and no answers file appears for the result.
TEST(SharedAccountsTest, AFileTheOtherAccountCannotWriteIsSaidAndKeepsNoAnswers) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs root to act as two other accounts";
    TempFolder root;
    fs::permissions(root.path(), fs::perms(0755));
    const std::string data = root.makeFolder("data");
    ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
    const std::string first = runInChild({.asUser = kFirstAccount, .umask = 022}, [&] {
        const std::string seen = takeATest(data, 0x2001);
        ::chmod((data + "/Kim.vtp").c_str(), 0644);
        ::unlink((data + "/Kim.answers").c_str());
        return seen;
    });
    EXPECT_EQ(first, "saved");
    const std::string before = readBytes(data + "/Kim.vtp");

    const std::string second = runInChild({.asUser = kSecondAccount, .umask = 022},
                                          [&] { return takeATest(data, 0x2002); });
    EXPECT_EQ(second, "not saved, 1 warned");
    EXPECT_EQ(readBytes(data + "/Kim.vtp"), before);
    EXPECT_FALSE(fs::exists(data + "/Kim.answers"));
}

// The teacher's hash is for the folder's group alone.
TEST(SharedAccountsTest, ThePasswordHashIsReadableOnlyWithinTheFoldersGroup) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs root to act as another account";
    TempFolder root;
    fs::permissions(root.path(), fs::perms(0755));
    const std::string data = root.makeFolder("data");
    ASSERT_EQ(::chown(data.c_str(), 0, kTeachersGroup), 0);
    ASSERT_EQ(::chmod(data.c_str(), 02777), 0);
    const std::string seen =
        runInChild({.asUser = kFirstAccount, .alsoInGroup = kTeachersGroup, .umask = 022}, [&] {
            gSettings.setPathsForTesting(data.c_str(), "");
            platform::setLeastHashCostForTesting(true);
            return std::string(setTeacherPassword("owl") ? "set" : "not set");
        });
    EXPECT_EQ(seen, "set");
    struct stat info {};
    ASSERT_EQ(::stat((data + "/" + kTeacherPasswordFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0660u);
    EXPECT_EQ(info.st_gid, kTeachersGroup);
}

namespace {

constexpr uid_t kTeacherAccount = 61003;

// Reads the settings file as the program does at start.
void useSettings(const std::string& settingsFile) {
    gSettings.setPathsForTesting("", "");
    gSettings.readFile(settingsFile.c_str());
    platform::setLeastHashCostForTesting(true);
}

// "Teacher" typed in the sign-in with `typed` in the password box: "in" or "out".
std::string signInAsTeacher(const char* typed) {
    AlertRecorder alerts;
    platform::setPasswordBoxHook(
        [&](const std::string&, const std::string&) { return std::optional<std::string>(typed); });
    const bool in = teacherMayEnter();
    platform::setPasswordBoxHook(nullptr);
    return in ? "in" : "out";
}

std::string outcome(bool done) {
    return done ? "done" : "refused";
}

// A data folder the group writes (2775) and a folder of the teacher's account (0755) at
// `teacherFolder` under a fresh root, both named in a settings file there.
struct ClassFolders {
    explicit ClassFolders(const std::string& dataFolder, const std::string& teacherFolder) {
        fs::permissions(root.path(), fs::perms(0755));
        data = root.makeFolder(dataFolder);
        EXPECT_EQ(::chown(data.c_str(), 0, kTeachersGroup), 0);
        EXPECT_EQ(::chmod(data.c_str(), 02775), 0);
        teacher = root.makeFolder(teacherFolder);
        EXPECT_EQ(::chown(teacher.c_str(), kTeacherAccount, kTeacherAccount), 0);
        EXPECT_EQ(::chmod(teacher.c_str(), 0755), 0);
        settings = root.write("Vocky Tappit.ini", "[general]\nVTDataPathWin=" + data +
                                                      "\nTeacherPasswordFolder=" + teacher + "\n");
    }
    TempFolder root;
    std::string data;
    std::string teacher;
    std::string settings;
};

} // namespace

// The set-up the README recommends: the data folder the group writes (2775), and the teacher's
// password in a folder of the teacher's own account (0755) beside it, named in the settings file.
// A child's account tries every way the folders leave open to take the teacher's area: none gets
// in, and the teacher's password works from the child's account all along.
TEST(SharedAccountsTest, NoChildAccountCanTakeTheTeachersPassword) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs root to act as other accounts";
    const ClassFolders folders("Vocky Tappit Data", "teacher");
    const TempFolder& root = folders.root;
    const std::string &data = folders.data, &teacher = folders.teacher;
    const std::string& settings = folders.settings;
    const std::string hash = teacher + "/" + kTeacherPasswordFileName;
    const ChildConditions child{
        .asUser = kFirstAccount, .alsoInGroup = kTeachersGroup, .umask = 022};
    const ChildConditions teacherAccount{
        .asUser = kTeacherAccount, .alsoInGroup = kTeachersGroup, .umask = 077};
    const auto asChild = [&](const std::function<std::string()>& body) {
        return runInChild(child, [&] {
            useSettings(settings);
            return body();
        });
    };

    // Before the teacher has set a password, the child makes one first: in the teacher's folder
    // it may not; in the data folder it may, and nobody looks there.
    EXPECT_EQ(asChild([&] {
                  const std::string own = *platform::hashPassword("mine") + "\n";
                  const int fd = ::open(hash.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                  const std::string there = outcome(fd >= 0);
                  std::ofstream(data + "/" + kTeacherPasswordFileName) << own;
                  return there + ", " + (setTeacherPassword("mine") ? "stored" : "not stored") +
                         ", " + signInAsTeacher("mine");
              }),
              "refused, not stored, out");

    // The teacher's account signs in without a password (the only one that may, while none is
    // set) and sets one; even under umask 077 every account may read it.
    EXPECT_EQ(runInChild(teacherAccount,
                         [&] {
                             useSettings(settings);
                             const std::string first = signInAsTeacher("");
                             return first + ", " + (setTeacherPassword("owl") ? "set" : "not set");
                         }),
              "in, set");
    struct stat info {};
    ASSERT_EQ(::stat(hash.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(info.st_uid, kTeacherAccount);

    // Each attack, then the child's own password and the teacher's, from the child's account.
    const std::string own = root.write("own.hash", *platform::hashPassword("mine") + "\n");
    ASSERT_EQ(::chmod(own.c_str(), 0644), 0);
    const struct {
        const char* what;
        std::function<bool()> attack;
    } attacks[] = {
        {"delete", [&] { return ::unlink(hash.c_str()) == 0; }},
        {"rename", [&] { return ::rename(hash.c_str(), (data + "/moved").c_str()) == 0; }},
        {"replace by a rename over it",
         [&] {
             fs::copy_file(own, data + "/mine");
             return ::rename((data + "/mine").c_str(), hash.c_str()) == 0;
         }},
        {"write into it", [&] { return ::open(hash.c_str(), O_WRONLY | O_TRUNC) >= 0; }},
        {"make it writable", [&] { return ::chmod(hash.c_str(), 0666) == 0; }},
        {"store a new password through the program", [&] { return setTeacherPassword("mine"); }},
        {"rename the folder and make one in its place",
         [&] {
             return ::rename(teacher.c_str(), (root / "old").c_str()) == 0 &&
                    ::mkdir(teacher.c_str(), 0755) == 0;
         }},
        {"change the settings file",
         [&] { return ::open(settings.c_str(), O_WRONLY | O_TRUNC) >= 0; }},
    };
    for (const auto& a : attacks) {
        SCOPED_TRACE(a.what);
        EXPECT_EQ(asChild([&] {
                      const std::string answered = outcome(a.attack());
                      return answered + ", mine " + signInAsTeacher("mine") + ", owl " +
                             signInAsTeacher("owl");
                  }),
                  "refused, mine out, owl in");
    }
    EXPECT_EQ(readBytes(hash).rfind("$argon2id$", 0), 0u);
}

// The teacher's folder put in the data folder the group writes: a child renames it away and
// puts a folder of its own with its own password in its place. The program trusts no folder
// there, so that gets the child nothing, and everybody is told what is wrong.
TEST(SharedAccountsTest, ATeachersFolderInTheSharedFolderIsNotTrusted) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs root to act as other accounts";
    const ClassFolders folders("data", "data/teacher");
    const std::string &data = folders.data, &teacher = folders.teacher;
    const std::string seen =
        runInChild({.asUser = kFirstAccount, .alsoInGroup = kTeachersGroup, .umask = 022}, [&] {
            useSettings(folders.settings);
            const bool renamed = ::rename(teacher.c_str(), (data + "/away").c_str()) == 0;
            const bool made = ::mkdir(teacher.c_str(), 0755) == 0;
            const bool stored = setTeacherPassword("mine");
            AlertRecorder alerts;
            platform::setPasswordBoxHook([](const std::string&, const std::string&) {
                return std::optional<std::string>("mine");
            });
            const bool in = teacherMayEnter();
            return std::string(renamed && made ? "replaced the folder" : "could not") + ", " +
                   (stored ? "stored" : "not stored") + ", " + (in ? "in" : "out") + ", " +
                   (alerts.boxes().size() == 1 ? alerts.boxes()[0].text : "no warning");
        });
    EXPECT_EQ(seen, "replaced the folder, not stored, out, \"Teacher\" cannot sign in: \"" + data +
                        "\" may be changed by other accounts, so the teacher's password is not "
                        "safe there.");
}
