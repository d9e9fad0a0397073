// What keeps a child's work: a file that could not be read is never saved over, a save that
// cannot finish says so, a new player's file never appears empty, and names cannot split a
// player in two. Conditions that root (the test account) is not stopped by are met in a forked
// child acting as "nobody" or under a file size limit (support/ChildProcess.h).
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const TestResult kFirst{ActivityCode::TEST, 0x11111111u, kPreTestList, 18, 22, 95260};
const TestResult kSecond{ActivityCode::TEST, 0x22222222u, 4, 20, 20, 61000};
const TestResult kThird{ActivityCode::TEST, 0x33333333u, 5, 7, 22, 120000};
const TestResult kToday{ActivityCode::TEST, 0x44444444u, 6, 21, 22, 80000};
const TestResult kElsewhere{ActivityCode::TEST, 0x55555555u, 7, 1, 22, 5000};

// A child five lessons in, with three results.
std::string history(const std::string& name) {
    return header(name, 4, 5, ActivityCode::RECY, 3) + record(kFirst) + record(kSecond) +
           record(kThird);
}

std::set<std::string> entriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The entries, with the pending file a failed save leaves (its test, kept for the next save
// that can) named "pending".
std::set<std::string> entriesWithPending(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& name : entriesOf(folder))
        names.insert(fs::path(name).extension() == ".pending" ? "pending" : name);
    return names;
}

bool mentions(const RecordedBox& box, const std::string& name) {
    return box.caption == "Warning" && box.text.find(name) != std::string::npos;
}

class PlayerFileSafetyTest : public ::testing::Test {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override {
        FileSpec::setBusyPauseForTesting(nullptr);
        gSettings.setPathsForTesting("", "");
    }

    // A folder shared by several accounts: anyone may add files, only owners rename theirs.
    std::string stickySharedFolder() {
        fs::permissions(data.path(), fs::perms(0755));
        const std::string shared = data.makeFolder("shared");
        fs::permissions(shared, fs::perms(01777));
        return shared;
    }

    TempFolder data;
};

} // namespace

TEST_F(PlayerFileSafetyTest, AReaderElsewhereDoesNotKeepASignInFromTheHistory) {
    data.write("Kim.vtp", history("Kim"));
    // A list scan or a report on another machine is reading the file.
    FileSpec reader;
    reader.setFromPath((data / "Kim.vtp").c_str());
    ASSERT_TRUE(reader.open(false));

    Player player;
    EXPECT_EQ(player.open("Kim"), PlayerOpened::Existing);
    EXPECT_EQ(player.lesson(), 5);
    EXPECT_EQ(player.results().size(), 3u);
    reader.close();

    add(player, kToday);
    EXPECT_TRUE(player.save());
    player.close();
    EXPECT_EQ(readBytes(data / "Kim.vtp"), header("Kim", 4, 5, ActivityCode::RECY, 4) +
                                               record(kFirst) + record(kSecond) + record(kThird) +
                                               record(kToday));
}

// The same child signed in on two machines: each holds its own record in memory, read at
// sign-in. A save keeps what the other machine saved meanwhile.
TEST_F(PlayerFileSafetyTest, TheSameChildOnTwoMachinesKeepsTheResultsOfBoth) {
    const struct {
        const char* what;
        std::string meanwhile; // the file when this machine saves; "" for the other's save
        std::string after;
    } cases[] = {
        {"the other machine saved a result", "",
         header("Kim", 4, 5, ActivityCode::RECY, 5) + record(kFirst) + record(kSecond) +
             record(kThird) + record(kSecond) + record(kToday)},
        // Deleted and made anew, or damaged: nothing this record holds is dropped.
        {"the file was made anew", header("Kim", 0, 0, ActivityCode::PATN, 1) + record(kElsewhere),
         header("Kim", 4, 5, ActivityCode::RECY, 5) + record(kElsewhere) + record(kFirst) +
             record(kSecond) + record(kThird) + record(kToday)},
        {"the file lost its results", header("Kim", 4, 5, ActivityCode::RECY, 0),
         header("Kim", 4, 5, ActivityCode::RECY, 4) + record(kFirst) + record(kSecond) +
             record(kThird) + record(kToday)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        data.write("Kim.vtp", history("Kim"));
        Player here, there;
        ASSERT_EQ(here.open("Kim"), PlayerOpened::Existing);
        ASSERT_EQ(there.open("Kim"), PlayerOpened::Existing);
        if (c.meanwhile.empty()) {
            add(there, kSecond);
            ASSERT_TRUE(there.save());
        } else {
            data.write("Kim.vtp", c.meanwhile);
        }
        add(here, kToday);
        EXPECT_TRUE(here.save());
        EXPECT_EQ(readBytes(data / "Kim.vtp"), c.after);
        // The record now is what the file holds, so the next save builds on it.
        std::string inMemory =
            header("Kim", 4, 5, ActivityCode::RECY, int32_t(here.results().size()));
        for (const TestResult& r : here.results())
            inMemory += record(r);
        EXPECT_EQ(inMemory, c.after);
        here.close();
        there.close();
    }
}

TEST_F(PlayerFileSafetyTest, AFileThatStaysBusyIsNeverSavedOverAndTheFailureIsSaidOnce) {
    data.write("Kim.vtp", history("Kim"));
    // Another copy of the program holds the file alone for longer than a sign-in waits.
    const int writer = ::open((data / "Kim.vtp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    int pauses = 0;
    FileSpec::setBusyPauseForTesting([&] { ++pauses; });
    AlertRecorder alerts;

    Player player;
    EXPECT_EQ(player.open("Kim"), PlayerOpened::Unreadable);
    EXPECT_GT(pauses, 0);
    EXPECT_TRUE(player.isSignedIn()); // the child may go on, in memory
    ::close(writer);

    // Even once the file is free, the record in memory is not the child's history.
    add(player, kToday);
    EXPECT_FALSE(player.save());
    EXPECT_TRUE(player.isDirty());
    player.close(); // tries again, but does not say the same thing twice
    EXPECT_EQ(readBytes(data / "Kim.vtp"), history("Kim"));
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_TRUE(mentions(alerts.boxes()[0], "Kim")) << alerts.boxes()[0].text;
}

TEST_F(PlayerFileSafetyTest, WarnIfNotKeptSpeaksOnlyWhenResultsWillBeLost) {
    const struct {
        PlayerOpened opened;
        bool warned;
    } cases[] = {
        {PlayerOpened::Existing, false},
        {PlayerOpened::Created, false},
        {PlayerOpened::NotKept, true},
        {PlayerOpened::Unreadable, true},
    };
    Player player;
    player.open("Nell");
    for (const auto& c : cases) {
        AlertRecorder alerts;
        player.warnIfNotKept(c.opened);
        ASSERT_EQ(alerts.boxes().size(), c.warned ? 1u : 0u) << int(c.opened);
        if (c.warned) {
            EXPECT_TRUE(mentions(alerts.boxes()[0], "Nell")) << alerts.boxes()[0].text;
        }
    }
    // The two warnings tell different stories.
    AlertRecorder alerts;
    player.warnIfNotKept(PlayerOpened::NotKept);
    player.warnIfNotKept(PlayerOpened::Unreadable);
    ASSERT_EQ(alerts.boxes().size(), 2u);
    EXPECT_NE(alerts.boxes()[0].text, alerts.boxes()[1].text);
}

TEST_F(PlayerFileSafetyTest, ANewPlayerWhoCannotBeWrittenIsNotKeptAndIsToldSo) {
    fs::permissions(data.path(), fs::perms(0755)); // root's: "nobody" may look but not write
    const struct {
        const char* what;
        std::string folder;
        bool asNobody;
    } cases[] = {
        {"missing data folder", data / "missing", false},
        {"read-only data folder", data.path(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asNobody && !canActAsNobody())
            continue;
        const std::string seen = runInChild({c.asNobody, -1}, [&] {
            gSettings.setPathsForTesting(c.folder.c_str(), "");
            AlertRecorder alerts;
            Player player;
            const PlayerOpened opened = player.open("Ola");
            player.warnIfNotKept(opened);
            return std::string(opened == PlayerOpened::NotKept ? "not kept" : "other") +
                   (alerts.boxes().size() == 1 && mentions(alerts.boxes()[0], "Ola") ? ", warned"
                                                                                     : ", silent");
        });
        EXPECT_EQ(seen, "not kept, warned");
        EXPECT_TRUE(fs::is_empty(data.path()));
    }
}

TEST_F(PlayerFileSafetyTest, ANewPlayersFileIsNeverSeenEmpty) {
    // A write that fails at its first byte stands for a crash between making and writing.
    const std::string seen = runInChild({false, 0}, [] {
        Player player;
        return std::string(player.open("Ned") == PlayerOpened::NotKept ? "not kept" : "other");
    });
    EXPECT_EQ(seen, "not kept");
    EXPECT_TRUE(fs::is_empty(data.path())); // neither an empty Ned.vtp nor a temporary

    Player player;
    EXPECT_EQ(player.open("Ned"), PlayerOpened::Created);
    EXPECT_EQ(readBytes(data / "Ned.vtp"), header("Ned", 0, 0, ActivityCode::PATN, 0));
    EXPECT_EQ(entriesOf(data.path()), std::set<std::string>{"Ned.vtp"});
}

TEST_F(PlayerFileSafetyTest, InASharedStickyFolderASaveGetsInOrSaysItDidNot) {
    if (!canActAsNobody())
        GTEST_SKIP() << "needs root to act as another account";
    const std::string shared = stickySharedFolder();
    const std::string before = header("Lu", 0, 2, ActivityCode::KARA, 1) + record(kFirst);
    const std::string after =
        header("Lu", 0, 2, ActivityCode::KARA, 2) + record(kFirst) + record(kToday);
    const struct {
        const char* what;
        fs::perms mode;
        long long maxFileBytes;
        bool saved;
    } cases[] = {
        {"the file is writable: rewritten in place", fs::perms(0666), -1, true},
        {"the file is not writable either", fs::perms(0644), -1, false},
        {"the disc is full", fs::perms(0666), 72, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = shared + "/Lu.vtp";
        data.write("shared/Lu.vtp", before);
        fs::permissions(path, c.mode);
        const std::string seen = runInChild({true, c.maxFileBytes}, [&] {
            gSettings.setPathsForTesting(shared.c_str(), "");
            AlertRecorder alerts;
            Player player;
            player.open("Lu");
            add(player, kToday);
            const bool saved = player.save();
            player.close();
            const bool warned = alerts.boxes().size() == 1 && mentions(alerts.boxes()[0], "Lu");
            return std::string(saved ? "saved" : "not saved") + (warned ? ", warned" : "") +
                   (alerts.boxes().size() > 1 ? ", warned again" : "");
        });
        EXPECT_EQ(seen, c.saved ? "saved" : "not saved, warned");
        EXPECT_EQ(readBytes(path), c.saved ? after : before);
        EXPECT_EQ(fs::status(path).permissions(), c.mode);
        const std::set<std::string> saved{"Lu.vtp"}, kept{"Lu.vtp", "pending"};
        EXPECT_EQ(entriesWithPending(shared), c.saved ? saved : kept);
    }
}

TEST_F(PlayerFileSafetyTest, ALinkPlantedBesideThePlayerFileIsNeverWrittenThrough) {
    Player player;
    player.open("Bo");
    fs::permissions(data / "Bo.vtp", fs::perms(0644));
    const std::string victim = data.write("victim", "precious");
    fs::permissions(victim, fs::perms(0600));
    const std::set<std::string> planted = {"Bo.vtp.tmp", ".Bo.vtp.tmp", "Bo.tmp", ".Bo.vtp"};
    for (const std::string& name : planted)
        ASSERT_EQ(::symlink(victim.c_str(), (data / name).c_str()), 0);

    add(player, kToday);
    EXPECT_TRUE(player.save());
    player.close();
    EXPECT_EQ(readBytes(victim), "precious");
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0600));
    EXPECT_FALSE(fs::is_symlink(data / "Bo.vtp"));
    EXPECT_EQ(readBytes(data / "Bo.vtp"),
              header("Bo", 0, 0, ActivityCode::PATN, 1) + record(kToday));
    EXPECT_EQ(fs::status(data / "Bo.vtp").permissions(), fs::perms(0644));
    std::set<std::string> expected = planted;
    expected.insert({"Bo.vtp", "victim"});
    EXPECT_EQ(entriesOf(data.path()), expected);
}

TEST_F(PlayerFileSafetyTest, NamesAreCutToWhatTheFileKeepsSoOnePlayerIsOneFile) {
    const std::string typed = "Abcdefghijklmnopqrstuvwxyz0123456789WXYZ";
    const std::string kept = typed.substr(0, 32);
    Player player;
    EXPECT_EQ(player.open(typed.c_str()), PlayerOpened::Created);
    EXPECT_EQ(player.name().text(), kept);
    add(player, kToday);
    player.close();
    EXPECT_EQ(entriesOf(data.path()), std::set<std::string>{kept + ".vtp"});

    // The listed name and the long one both open the same player.
    const std::vector<String> names = listPlayers(false);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text(), kept);
    for (const std::string& name : {kept, typed}) {
        EXPECT_EQ(player.open(name.c_str()), PlayerOpened::Existing);
        EXPECT_EQ(player.results().size(), 1u);
        player.close();
    }
}

TEST_F(PlayerFileSafetyTest, AFileWithALongerNameFromEarlierVersionsIsFoundByItsStoredName) {
    const std::string longName = "Abcdefghijklmnopqrstuvwxyz0123456789WXYZ";
    const std::string stored = longName.substr(0, 32);
    data.write(longName + ".vtp", header(longName, 0, 7, ActivityCode::WRIT, 0));
    // Another long file that shares the beginning of the name but stores someone else.
    data.write(stored + "-other.vtp", header("Someone else", 0, 1, 0, 0));

    std::vector<String> names = listPlayers(false);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].text(), stored);

    Player player;
    for (const std::string& asked :
         {stored, longName, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")}) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(player.open(asked.c_str()), PlayerOpened::Existing);
        EXPECT_EQ(player.lesson(), 7);
        EXPECT_EQ(player.name().text(), stored);
        player.close();
    }
    // Delete takes away that very file, and no other appears.
    player.open(stored.c_str());
    player.remove();
    player.close();
    EXPECT_EQ(entriesOf(data.path()), std::set<std::string>{stored + "-other.vtp"});
}

TEST_F(PlayerFileSafetyTest, AFifoNamedLikeAPlayerFileHangsNeitherTheListNorASignIn) {
    ASSERT_EQ(::mkfifo((data / "Fifo.vtp").c_str(), 0666), 0);
    data.write("Real.vtp", header("Real", 0, 0, 0, 0));
    const std::vector<String> names = listPlayers(false);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].text(), std::string("Real"));

    AlertRecorder alerts;
    Player player;
    EXPECT_EQ(player.open("Fifo"), PlayerOpened::Unreadable);
    add(player, kToday);
    EXPECT_FALSE(player.save());
    player.close();
    EXPECT_TRUE(fs::is_fifo(data / "Fifo.vtp"));
}

// A symbolic link carrying a player file's name is never read or written through, however the
// folder lets the save go: a writable folder (temporary and rename), a folder this account may
// not write (where the save would rewrite in place), a sticky folder shared with the account
// that planted the link.
TEST_F(PlayerFileSafetyTest, NoPlayerFileIsReadOrWrittenThroughALink) {
    fs::permissions(data.path(), fs::perms(0755));
    const std::string outside = data.makeFolder("outside");
    const std::string sticky = stickySharedFolder();
    const std::string readOnly = data.makeFolder("read-only");
    const struct {
        const char* what;
        std::string folder;
        bool asNobody;
    } cases[] = {
        {"writable folder", data.path(), false},
        {"folder this account may not write", readOnly, true},
        {"sticky folder shared with the planter", sticky, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asNobody && !canActAsNobody())
            continue;
        const std::string target = outside + "/secret";
        const std::string secret = "root:x:0:0:root:/root:/bin/bash\n";
        data.write("outside/secret", secret);
        fs::permissions(target, fs::perms(0666)); // even a target anyone may write
        const std::string link = c.folder + "/Sym.vtp";
        ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
        data.write("outside/.keep", "");

        const std::string seen = runInChild({c.asNobody, -1}, [&] {
            gSettings.setPathsForTesting(c.folder.c_str(), "");
            AlertRecorder alerts;
            const std::vector<String> names = listPlayers(false);
            Player player;
            const PlayerOpened opened = player.open("Sym");
            player.warnIfNotKept(opened);
            add(player, kToday);
            const bool saved = player.save();
            player.close();
            const bool saidLink = !alerts.boxes().empty() &&
                                  alerts.boxes()[0].text.find("symbolic link") != std::string::npos;
            return std::to_string(names.size()) + " listed, " +
                   (opened == PlayerOpened::Unreadable ? "unreadable" : "opened") +
                   (saved ? ", saved, " : ", not saved, ") + std::to_string(alerts.boxes().size()) +
                   " warnings" + (saidLink ? ", the first about the link" : "");
        });
        EXPECT_EQ(seen, "0 listed, unreadable, not saved, 2 warnings, the first about the link");
        EXPECT_EQ(readBytes(target), secret);
        EXPECT_TRUE(fs::is_symlink(link));
        fs::remove(link);
    }
}

// Each reason a player file cannot be read is said as what it is, and so is a player file that
// went away (deleted on another machine) before the save; no answers file appears for a result
// that was not saved.
TEST_F(PlayerFileSafetyTest, EachFailureSaysWhatIsWrongAndKeepsNoAnswersForIt) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool asNobody;
        const char* said;
    } unreadable[] = {
        {"a folder", [](const std::string& path) { fs::create_directory(path); }, false,
         "a folder has the player file's name"},
        {"a FIFO", [](const std::string& path) { ::mkfifo(path.c_str(), 0666); }, false,
         "is not an ordinary file"},
        {"mode 000",
         [](const std::string& path) {
             std::ofstream(path) << header("Mo", 0, 0, 0, 0);
             fs::permissions(path, fs::perms::none);
         },
         true, "may not read or change the player file"},
    };
    fs::permissions(data.path(), fs::perms(0777));
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.what);
        if (c.asNobody && !canActAsNobody())
            continue;
        c.make(data / "Mo.vtp");
        const std::string seen = runInChild({c.asNobody, -1}, [&] {
            gSettings.setPathsForTesting(data.path().c_str(), "");
            AlertRecorder alerts;
            Player player;
            player.warnIfNotKept(player.open("Mo"));
            add(player, kToday);
            player.addAnswers({{kToday.finishedAt, kToday.list, "cat", "cat", true}});
            player.close();
            return alerts.boxes().empty() ? std::string("silent") : alerts.boxes()[0].text;
        });
        EXPECT_NE(seen.find(c.said), std::string::npos) << seen;
        EXPECT_NE(seen.find("could not be read"), std::string::npos) << seen;
        EXPECT_FALSE(fs::exists(data / "Mo.answers"));
        fs::remove_all(data / "Mo.vtp");
    }

    // Deleted by the teacher elsewhere while the child was taking the test.
    AlertRecorder alerts;
    Player player;
    ASSERT_EQ(player.open("Del"), PlayerOpened::Created);
    fs::remove(data / "Del.vtp");
    add(player, kToday);
    player.addAnswers({{kToday.finishedAt, kToday.list, "cat", "cat", true}});
    EXPECT_FALSE(player.save());
    player.close();
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_NE(alerts.boxes()[0].text.find("no longer in the data folder"), std::string::npos)
        << alerts.boxes()[0].text;
    EXPECT_FALSE(fs::exists(data / "Del.answers"));
    EXPECT_FALSE(fs::exists(data / "Del.vtp"));
}

// A file size limit (ulimit -f) makes a save fail as on a full disc: the program is not killed
// by SIGXFSZ, says so, and leaves no temporary.
TEST_F(PlayerFileSafetyTest, AWritePastTheFileSizeLimitIsAFailedSaveNotTheEnd) {
    data.write("Kim.vtp", history("Kim"));
    const std::string seen = runInChild({.maxFileBytes = 100, .leaveFileSizeSignal = true}, [&] {
        AlertRecorder alerts;
        Player player;
        player.open("Kim");
        add(player, kToday);
        const bool saved = player.save();
        player.close();
        return std::string(saved ? "saved" : "not saved") +
               (alerts.boxes().size() == 1 &&
                        alerts.boxes()[0].text.find("disc is full") != std::string::npos
                    ? ", said"
                    : ", not said");
    });
    EXPECT_EQ(seen, "not saved, said");
    EXPECT_EQ(readBytes(data / "Kim.vtp"), history("Kim"));
    EXPECT_EQ(entriesWithPending(data.path()), (std::set<std::string>{"Kim.vtp", "pending"}));
}

// Temporaries that saves cut short left behind go when the folder is listed, also for a player
// who never saves again; a fresh one (a save under way) stays, and so does one still held.
TEST_F(PlayerFileSafetyTest, ListingThePlayersClearsAbandonedTemporaries) {
    data.write("Kim.vtp", history("Kim"));
    const timespec old[2] = {{::time(nullptr) - 11 * 60, 0}, {::time(nullptr) - 11 * 60, 0}};
    for (const char* name : {".Kim.vtp-a1B2c3", ".Kim.answers-Zz9y8X", ".Ned.vtp-old111"}) {
        data.write(name, "half a save");
        ::utimensat(AT_FDCWD, (data / name).c_str(), old, 0);
    }
    data.write(".Kim.vtp-fresh1", "a save under way");
    data.write(".Kim.vtp-held22", "a save that waits for the disc");
    ::utimensat(AT_FDCWD, (data / ".Kim.vtp-held22").c_str(), old, 0);
    const int held = ::open((data / ".Kim.vtp-held22").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    data.write("notes-abcdef", "not ours"); // no leading dot
    ::utimensat(AT_FDCWD, (data / "notes-abcdef").c_str(), old, 0);

    EXPECT_EQ(listPlayers(false).size(), 1u);
    EXPECT_EQ(entriesOf(data.path()), (std::set<std::string>{"Kim.vtp", ".Kim.vtp-fresh1",
                                                             ".Kim.vtp-held22", "notes-abcdef"}));
    ::close(held);
}
