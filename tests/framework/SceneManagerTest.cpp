// The scene manager: switching on requests, forwarding, the shared sound ring and typing clicks.

#include "framework/SceneManager.h"
#include "support/MediaFixtures.h"
#include "support/SceneHarness.h"

#include "foundation/ErrorDescriptor.h"
#include "shell/Messenger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;
bool gPostOnStart = false; // scenes post a notice of their own as they start

// A scene that records what reaches it and what the stage looked like when it started.
struct Recorder : BaseScene {
    explicit Recorder(int32_t id) : id(id) {}
    ~Recorder() override { gLog.push_back("delete " + std::to_string(id)); }
    void start() override {
        gLog.push_back("start " + std::to_string(id) +
                       (gStage.window()->cursor() == platform::Cursor::Wait ? " wait" : ""));
        gStage.setCursorMode(CursorHidden); // the manager shows the arrow again afterwards
        if (gPostOnStart)
            gMessenger.postFinished(this);
    }
    void stop() override { gLog.push_back("stop " + std::to_string(id)); }
    void mouseDown(int32_t x, int32_t) override { gLog.push_back("down " + std::to_string(x)); }
    void sceneRequest(Sender, int32_t value) override {
        gLog.push_back("request " + std::to_string(value));
    }
    void activate(bool on) override { gLog.push_back(on ? "active" : "inactive"); }
    void finished(Sender sender) override {
        gLog.push_back(sender == this ? "finished self" : "finished other");
    }
    void buttonClicked(Sender) override { gLog.push_back("clicked"); }
    int32_t id;
};

BaseScene* makeRecorder(int32_t id) {
    return id == 0 || id == 1 || id == 8 ? new Recorder(id) : nullptr;
}

class Manager : public ::testing::Test {
  protected:
    void SetUp() override {
        gLog.clear();
        gPostOnStart = false;
        gSceneManager.setSceneFactory(makeRecorder);
    }
    SceneHarness h;
};

} // namespace

TEST_F(Manager, StartsTheIntroductionThenShowsTheWindow) {
    EXPECT_FALSE(gStage.window()->isVisible());
    h.startScenes();
    EXPECT_EQ(gLog, (std::vector<std::string>{"start 0"}));
    EXPECT_TRUE(gStage.window()->isVisible());
    EXPECT_EQ(gStage.handler(), &gSceneManager);
    EXPECT_GT(gSceneManager.largeFont().height(), gSceneManager.smallFont().height());
}

TEST_F(Manager, OnlyTheCurrentScenesOwnRequestSwitchesOthersAreForwarded) {
    h.startScenes();
    BaseScene* first = gSceneManager.current();
    int sub = 0; // stands for a sub-scene of the current scene

    gMessenger.postSceneRequest(&sub, 8);
    h.drain();
    EXPECT_EQ(gSceneManager.current(), first);

    gMessenger.postSceneRequest(first, 8);
    h.drain();
    EXPECT_EQ(gLog, (std::vector<std::string>{"start 0", "request 8", "stop 0", "delete 0",
                                              "start 8 wait"}));
    EXPECT_FALSE(gStage.cursorHidden()) << "the arrow is back even though start hid it";
    EXPECT_EQ(gStage.window()->cursor(), platform::Cursor::Arrow);

    dispatch::deliverMouseDown(7, 9);
    EXPECT_EQ(gLog.back(), "down 7");
}

// Notices still queued from the old scene (its sounds, its buttons) are for nobody once it is
// gone: the new scene may well sit at the old one's address and take them for its own. What the
// new scene posts as it starts is its own and arrives.
TEST_F(Manager, NoticesLeftByTheOldSceneNeverReachTheNextOne) {
    h.startScenes();
    BaseScene* first = gSceneManager.current();
    int button = 0; // stands for a sprite of the old scene
    gMessenger.postSceneRequest(first, 1);
    gMessenger.postFinished(first);
    gMessenger.postButtonClicked(&button);
    gPostOnStart = true;
    h.drain();
    EXPECT_EQ(gLog, (std::vector<std::string>{"start 0", "stop 0", "delete 0", "start 1 wait",
                                              "finished self"}));
}

TEST_F(Manager, AnIdWithoutASceneLeavesNoneAndDropsEverything) {
    h.startScenes();
    gMessenger.postSceneRequest(gSceneManager.current(), 4);
    h.drain();
    EXPECT_EQ(gSceneManager.current(), nullptr);
    gLog.clear();
    dispatch::deliverMouseDown(1, 1);
    dispatch::deliverFrameTick();
    gMessenger.postSceneRequest(nullptr, 1);
    h.drain();
    EXPECT_TRUE(gLog.empty());
}

TEST_F(Manager, NineButtonClicksReuseTheFirstSlot) {
    h.startScenes();
    const int32_t first = gSceneManager.ringIndex();
    for (int i = 0; i < 9; ++i)
        gSceneManager.playButtonClick();
    EXPECT_EQ(gSceneManager.ringIndex(), (first + 1) % SceneManager::kRingSize);
    for (int32_t slot = 0; slot < SceneManager::kRingSize; ++slot)
        EXPECT_TRUE(gSceneManager.ringSlot(slot).isPlaying()) << slot;

    // Any activation change stops the ring; coming back does not resume it.
    dispatch::deliverActivate(false);
    dispatch::deliverActivate(true);
    for (int32_t slot = 0; slot < SceneManager::kRingSize; ++slot)
        EXPECT_FALSE(gSceneManager.ringSlot(slot).isPlaying()) << slot;
    EXPECT_EQ(gLog, (std::vector<std::string>{"start 0", "inactive", "active"}));
}

TEST_F(Manager, TypingClicksAsTheKeyTells) {
    h.startScenes();
    struct Case {
        uint8_t c;
        bool space, key;
    } cases[] = {{'a', false, true},   {' ', true, false},  {0x0D, false, false},
                 {0x1C, false, false}, {0xE9, false, true}, {0x7F, false, true},
                 {0x85, false, false}, {0xA0, false, false}}; // Latin-1 letters click, controls not
    for (const Case& c : cases) {
        h.advanceMedia(2000); // every earlier click has ended
        h.drain();
        gSceneManager.playKeyClick(c.c);
        EXPECT_EQ(gSceneManager.spaceClick().isPlaying(), c.space) << int(c.c);
        EXPECT_EQ(gSceneManager.keyClick().isPlaying(), c.key) << int(c.c);
    }
}

TEST_F(Manager, AMissingSharedFileNamesItAndItsFolder) {
    SceneHarness empty("/nonexistent-vocky-root");
    try {
        gSceneManager.start();
        FAIL() << "start should throw";
    } catch (ErrorDescriptor* e) {
        std::unique_ptr<ErrorDescriptor> owned(e);
        EXPECT_STREQ(e->message(),
                     "Graphic resource \"Arial 24\" not found in folder \"General\".");
    }
}

// The fonts are decoded at their first use, not before the first picture. A font file that
// cannot be decoded still stops the run, with the message the start would have given, at that
// first use; the start itself has gone on to the introduction.
TEST(SceneManagerFonts, ADamagedFontIsReportedAtItsFirstUse) {
    namespace fs = std::filesystem;
    const fs::path generated = generatedMediaSet();
    fixtures::ScratchFolder root;
    const fs::path general = fs::path(root.file("resource")) / "General";
    fs::create_directories(general);
    for (const char* name : {"Arial 18.gif", "Space Click.wav", "Key Click.wav"})
        fs::copy_file(generated / "General" / name, general / name);
    fixtures::writeBytes((general / "Arial 24.gif").string(), {'G', 'I', 'F', '8', '9', 'a'});

    SceneHarness h(root.file(""));
    gSceneManager.setSceneFactory(nullptr);
    ASSERT_NO_THROW(gSceneManager.start());
    try {
        gSceneManager.largeFont();
        ADD_FAILURE() << "the damaged font was not reported";
    } catch (ErrorDescriptor* e) {
        std::unique_ptr<ErrorDescriptor> owned(e);
        EXPECT_STREQ(e->message(), "Unknown graphics format for file: Arial 24.gif.");
    }
    // Reported once, as the start would have thrown once.
    EXPECT_NO_THROW(gSceneManager.smallFont());
}
