// Saving a player and writing the report when the file system refuses to grow: under a file
// size limit (RLIMIT_FSIZE) and on a small, filled tmpfs mounted for the test in a mount
// namespace of its own (root only). The old player file stays whole, a Warning box names the
// player whose results were not saved, the export answers that it did not get through, and once
// there is room again the results still in memory are saved and nothing is left lying about.
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Report.h"
#include "players/Settings.h"

#include "FaultRounds.h"
#include "PlayerFileBytes.h"
#include "TempFolder.h"
#include "support/AlertRecorder.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

const TestResult kEarlier[] = {
    {ActivityCode::TEST, 0x11111111u, kPreTestList, 18, 22, 95260},
    {ActivityCode::TEST, 0x22222222u, 4, 20, 20, 61000},
    {ActivityCode::TEST, 0x33333333u, 5, 7, 22, 120000},
};
const TestResult kToday{ActivityCode::TEST, 0x44444444u, 6, 21, 22, 80000};

std::string history(bool withToday) {
    std::string bytes = header("Kim", 0, 5, ActivityCode::RECY, withToday ? 4 : 3);
    for (const TestResult& r : kEarlier)
        bytes += record(r);
    return withToday ? bytes + record(kToday) : bytes;
}

bool warnedAbout(const AlertRecorder& alerts, const char* name) {
    return alerts.boxes().size() == 1 && alerts.boxes()[0].caption == "Warning" &&
           alerts.boxes()[0].text.find(name) != std::string::npos;
}

// How a disc is made full, and made roomy again, inside the child.
struct FullDisc {
    const char* what;
    std::function<bool(const std::string& folder)> fill;
    std::function<void(const std::string& folder)> makeRoom;
};

// Everything a school would do on the full disc, told back as one line.
std::string useTheFullDisc(const std::string& folder, const FullDisc& disc) {
    std::ofstream(folder + "/Kim.vtp", std::ios::binary) << history(false);
    if (!disc.fill(folder))
        return "could not fill the disc";
    gSettings.setPathsForTesting(folder.c_str(), "");
    std::string seen;

    Player kim;
    kim.open("Kim");
    addResult(kim, kToday);
    {
        AlertRecorder alerts;
        seen += kim.save() ? "Kim saved" : "Kim not saved";
        seen += readBytes(folder + "/Kim.vtp") == history(false) ? ", old file whole" : ", damaged";
        seen += warnedAbout(alerts, "Kim") ? ", warned" : ", not warned";
    }
    {
        AlertRecorder alerts;
        Player ned;
        const PlayerOpened opened = ned.open("Ned");
        ned.warnIfNotKept(opened);
        seen += opened == PlayerOpened::NotKept ? "; Ned not kept" : "; Ned other";
        seen += warnedAbout(alerts, "Ned") ? ", warned" : ", not warned";
        seen += std::filesystem::exists(folder + "/Ned.vtp") ? ", file left" : "";
    }
    {
        FileSpec report;
        report.setFromPath((folder + "/report.txt").c_str());
        report.createFile(fourCharCode("TEXT"), fourCharCode("VTAP"));
        const bool opened = report.open(true);
        seen += opened && writeReportFor({String("Kim")}, report) ? "; report written"
                                                                  : "; report refused";
    }

    disc.makeRoom(folder);
    {
        AlertRecorder alerts;
        seen += kim.save() && !kim.isDirty() ? "; with room: Kim saved" : "; with room: not saved";
        kim.close();
        seen += readBytes(folder + "/Kim.vtp") == history(true) ? " whole" : " damaged";
        Player ned;
        seen += ned.open("Ned") == PlayerOpened::Created ? ", Ned made" : ", Ned not made";
        seen += alerts.boxes().empty() ? "" : ", warned";
    }
    const bool leftovers =
        !temporariesOf(folder, "Kim.vtp").empty() || !temporariesOf(folder, "Ned.vtp").empty();
    seen += leftovers ? "; temporaries left" : "";
    return seen;
}

const char* kExpected = "Kim not saved, old file whole, warned; Ned not kept, warned; report "
                        "refused; with room: Kim saved whole, Ned made";

} // namespace

TEST(FullDiscTest, ARefusedSaveKeepsTheOldFileSaysWhoAndGoesOnOnceThereIsRoom) {
    const FullDisc discs[] = {
        {"file size limit",
         [](const std::string&) {
             // Every file stops growing at 40 bytes: short of any record, old or new.
             std::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{40, RLIM_INFINITY};
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         [](const std::string&) {
             const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
             ::setrlimit(RLIMIT_FSIZE, &none);
         }},
        {"filled tmpfs",
         [](const std::string& folder) {
             std::ofstream filler(folder + "/filler", std::ios::binary);
             const std::string block(4096, 'x');
             while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
             }
             return true;
         },
         [](const std::string& folder) { std::filesystem::remove(folder + "/filler"); }},
    };
    for (const FullDisc& disc : discs) {
        SCOPED_TRACE(disc.what);
        const bool onTmpfs = std::string(disc.what) == "filled tmpfs";
        if (onTmpfs && !canActAsNobody()) {
            std::printf("skipped %s: mounting needs root\n", disc.what);
            continue;
        }
        TempFolder data;
        const std::string seen = runInChild({}, [&] {
            if (onTmpfs && (::unshare(CLONE_NEWNS) != 0 ||
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                            ::mount("tmpfs", data.path().c_str(), "tmpfs", 0, "size=64k") != 0))
                return std::string("could not mount a small tmpfs");
            return useTheFullDisc(data.path(), disc);
        });
        EXPECT_EQ(seen, kExpected);
        printFigures("full disc (%s): 1 save, 1 new player and 1 report refused; %s", disc.what,
                     seen == kExpected ? "0 lost" : seen.c_str());
    }
}
