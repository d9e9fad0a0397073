// The whole run, start-up to shutdown, with the layers above the shell replaced by hooks and the
// message boxes recorded.

#include "shell/StartUp.h"
#include "foundation/ErrorDescriptor.h"
#include "platform/window/Application.h"
#include "shell/Dispatch.h"
#include "shell/EventHandler.h"
#include "shell/MediaPlatform.h"
#include "shell/Messenger.h"
#include "shell/Stage.h"
#include "support/AlertRecorder.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> gLog;

// A media layer that records its steps; each test chooses which step fails.
int32_t gInitResult = 0, gEnterResult = 0, gVersionResult = 0, gVersion = 0x06000000;
const MediaPlatform::Steps kFakeMedia = {
    [] {
        gLog.push_back("initialize");
        return gInitResult;
    },
    [] {
        gLog.push_back("enter");
        return gEnterResult;
    },
    [](int32_t* v) {
        *v = gVersion;
        return gVersionResult;
    },
    [] { gLog.push_back("exit"); },
    [] { gLog.push_back("terminate"); },
};

struct Scenes : EventHandler {
    void frameTick() override {
        ++ticks;
        if (ticks == 2)
            throw new ErrorDescriptor(-43, "Missing picture \"%s\".", "Map");
    }
    int ticks = 0;
};
Scenes gScenes;

StartUpHooks hooks() {
    StartUpHooks h;
    h.loadSettings = [] {
        gLog.push_back("settings");
        return true;
    };
    h.prepareResources = [] { gLog.push_back("resources"); };
    h.startScenes = [] {
        gLog.push_back(gStage.exists() ? "scenes after stage" : "scenes without stage");
        gStage.setHandler(&gScenes);
        gStage.show(true);
    };
    h.stopScenes = [] {
        gLog.push_back("stop scenes");
        gStage.setHandler(nullptr);
    };
    // ctest runs tests side by side in separate processes: each needs its own instance lock.
    static const std::string key = "vocky-tappit-test-startup-" + std::to_string(getpid());
    h.instanceKey = key.c_str();
    return h;
}

class StartUpRun : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        gLog.clear();
        gScenes.ticks = 0;
        gInitResult = gEnterResult = gVersionResult = 0;
        gVersion = 0x06000000;
        MediaPlatform::setStepsForTesting(&kFakeMedia);
        platform::clearQuitRequest();
    }
    void TearDown() override {
        MediaPlatform::setStepsForTesting(nullptr);
        platform::setScreenSizeForTesting({});
        platform::clearQuitRequest();
    }
};

class StartUp : public StartUpRun {
  protected:
    AlertRecorder alerts;
};

TEST_F(StartUp, ErrorInAHandlerIsShownOnceThenEverythingShutsDownInOrder) {
    // The real frame timer drives the scenes; the second tick throws.
    EXPECT_EQ(runApplication(0, nullptr, hooks()), 0);
    EXPECT_EQ(gScenes.ticks, 2);
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_EQ(alerts.boxes()[0].kind, platform::BoxKind::Stop);
    EXPECT_EQ(alerts.boxes()[0].text, "Missing picture \"Map\". (-43)");
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"initialize", "enter", "settings", "resources",
                                        "scenes after stage", "stop scenes", "exit", "terminate"}));
    EXPECT_FALSE(gStage.exists());
    EXPECT_EQ(gPendingError, nullptr);
}

// The same path under real conditions: the real frame timer drives the handler, the Stop box
// runs its own loop and stays up while the timer goes on ticking behind it. The handler throws
// on every tick; it must not be reached again, so the box shows the first error, once, until it
// is answered, and the shutdown follows.
TEST_F(StartUpRun, AnErrorFromTheFrameTimerStaysInItsRealBoxUntilAnswered) {
    struct Failing : EventHandler {
        int ticks = 0, lateActivations = 0;
        void frameTick() override {
            ++ticks;
            throw new ErrorDescriptor(0, "Broken frame %d.", ticks);
        }
        void activate(bool) override {
            if (platform::quitRequested())
                ++lateActivations;
        }
    };
    static Failing failing;
    StartUpHooks h = hooks();
    h.startScenes = [] {
        gLog.push_back("scenes");
        gStage.setHandler(&failing);
        gStage.show(true);
    };

    // Every box that shows, as the user sees it.
    struct BoxWatch : QObject {
        std::vector<std::string> shown;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show)
                if (auto* box = qobject_cast<QMessageBox*>(o))
                    shown.push_back(box->text().toStdString());
            return false;
        }
    } watch;
    platform::startApplication(0, nullptr);
    qApp->installEventFilter(&watch);
    // Answered only after ten frames have run behind the box.
    AnswerAfterServices<QMessageBox> answer(10, [](QMessageBox* box) {
        gLog.push_back("answered");
        box->button(QMessageBox::Ok)->click();
    });

    EXPECT_EQ(runApplication(0, nullptr, h), 0);
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(failing.ticks, 1);
    EXPECT_EQ(failing.lateActivations, 0);
    EXPECT_EQ(watch.shown, std::vector<std::string>{"Broken frame 1."});
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"initialize", "enter", "settings", "resources", "scenes",
                                        "answered", "stop scenes", "exit", "terminate"}));
    EXPECT_FALSE(gStage.exists());
}

TEST_F(StartUp, StartFailuresAreReportedOnceAndUndoOnlyWhatStarted) {
    struct Case {
        int32_t init, enter, versionResult, version;
        platform::ScreenSize screen;
        std::string box;
        std::vector<std::string> log;
    } cases[] = {
        {-2093,
         0,
         0,
         0x06000000,
         {},
         "Failed to initialize QuickTime Media Layer. (-2093)",
         {"initialize", "stop scenes"}},
        {0,
         -5,
         0,
         0x06000000,
         {},
         "Failed to initialize QuickTime. (-5)",
         {"initialize", "enter", "stop scenes", "terminate"}},
        {0,
         0,
         -9,
         0x06000000,
         {},
         "QuickTime Gestalt failed. (-9)",
         {"initialize", "enter", "stop scenes", "exit", "terminate"}},
        {0,
         0,
         0,
         0x05900000,
         {},
         "QuickTime version 6.0 is required.",
         {"initialize", "enter", "stop scenes", "exit", "terminate"}},
        {0,
         0,
         0,
         0x06000000,
         {800, 599},
         "The screen must be set to at least 800 x 600.",
         {"initialize", "enter", "settings", "resources", "stop scenes", "exit", "terminate"}},
    };
    for (const Case& c : cases) {
        gLog.clear();
        alerts.clear();
        gInitResult = c.init;
        gEnterResult = c.enter;
        gVersionResult = c.versionResult;
        gVersion = c.version;
        platform::setScreenSizeForTesting(c.screen);
        EXPECT_EQ(runApplication(0, nullptr, hooks()), 0);
        ASSERT_EQ(alerts.boxes().size(), 1u) << c.box;
        EXPECT_EQ(alerts.boxes()[0].kind, platform::BoxKind::Stop);
        EXPECT_EQ(alerts.boxes()[0].text, c.box);
        EXPECT_EQ(gLog, c.log) << c.box;
        EXPECT_FALSE(gStage.exists());
    }
}

TEST_F(StartUp, DeclinedSettingsEndSilentlyWithoutAWindow) {
    StartUpHooks h = hooks();
    h.loadSettings = [] { return false; };
    h.startScenes = [] { gLog.push_back("scenes"); };
    EXPECT_EQ(runApplication(0, nullptr, h), 0);
    EXPECT_TRUE(alerts.boxes().empty());
    EXPECT_EQ(gLog, (std::vector<std::string>{"initialize", "enter", "stop scenes", "exit",
                                              "terminate"}));
}

TEST_F(StartUp, AnythingElseThrownIsAnUnhandledExceptionError) {
    StartUpHooks h = hooks();
    h.prepareResources = [] { throw std::bad_alloc(); };
    EXPECT_EQ(runApplication(0, nullptr, h), 0);
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_EQ(alerts.boxes()[0].text, "Unhandled exception error");

    // Thrown by a handler during the loop, it ends the run the same way.
    alerts.clear();
    struct Odd : EventHandler {
        void frameTick() override { throw 7; }
    };
    static Odd odd;
    h = hooks();
    h.startScenes = [] {
        gStage.setHandler(&odd);
        gStage.show(true);
    };
    EXPECT_EQ(runApplication(0, nullptr, h), 0);
    ASSERT_EQ(alerts.boxes().size(), 1u);
    EXPECT_EQ(alerts.boxes()[0].text, "Unhandled exception error");
}

TEST_F(StartUp, QuitBeforeTheLoopStillEndsIt) {
    StartUpHooks h = hooks();
    h.startScenes = [] { gMessenger.quit(); };
    EXPECT_EQ(runApplication(0, nullptr, h), 0);
    EXPECT_TRUE(alerts.boxes().empty());
}

TEST(MediaVersion, EncodesOneDigitPerField) {
    const std::pair<const char*, int32_t> cases[] = {
        {"6.0", 0x06000000},
        {"6.5.1", 0x06510000},
        {"7", 0x07000000},
        {"6.x0", 0x06000000},
        {"", 0},
        {"1.2.3.4.5.6.7", 0x01234567},
        {"1.2.3.4.5.6.7.8.9", 0x01234567}, // fields past the last are ignored
    };
    for (auto [text, encoded] : cases)
        EXPECT_EQ(MediaPlatform::encodeVersion(text), encoded) << text;
}

TEST(SingleInstance, ASecondCopyRaisesTheFirstAndACrashLeavesNoLock) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::startApplication(0, nullptr);
    static int raised = 0;
    const char* key = "vocky-tappit-test-instance";
    ASSERT_TRUE(platform::claimSingleInstance(key, [] { ++raised; }));

    // Another process: it finds the first copy, asks it to raise, and is told to leave.
    pid_t child = fork();
    if (child == 0) {
        platform::releaseSingleInstance(); // what the child inherited is not its own claim
        _exit(platform::claimSingleInstance(key, nullptr) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (int i = 0; i < 50 && raised == 0; ++i)
        platform::processEventsOnce(), usleep(2000);
    EXPECT_EQ(raised, 1);
    platform::releaseSingleInstance();

    // A copy that dies holding the claim leaves nothing behind.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    child = fork();
    if (child == 0) {
        char c = platform::claimSingleInstance(key, nullptr) ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1)
            _exit(2);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_TRUE(platform::claimSingleInstance(key, nullptr));
    platform::releaseSingleInstance();
}

} // namespace
