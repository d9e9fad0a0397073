// The interface bar inside an owner, driven through the dispatch as the window would drive it:
// the buttons' commands, disabled and busy buttons, the player's texts, and the inactivity
// watch counted in frame ticks.

#include "scenes/InterfaceScene.h"
#include "support/SceneHarness.h"
#include "support/SubSceneHost.h"

#include "players/Player.h"
#include "players/Settings.h"
#include "players/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A point well away from every button of the bar.
constexpr int32_t kAwayX = 400, kAwayY = 400;

class Bar : public HostedScene<InterfaceScene> {
  protected:
    InterfaceScene& bar() { return host().sub; }

    // Press and release in the middle of a button.
    void click(const ButtonSprite& button) {
        const int32_t x = button.x() + button.width() / 2, y = button.y() + button.height() / 2;
        dispatch::deliverMouseDown(x, y);
        dispatch::deliverMouseUp(x, y);
    }
    // Frame ticks with the notices they post delivered after each, as the loop would.
    void idle(int frames) {
        for (int i = 0; i < frames; ++i) {
            h.tick();
            h.drain();
        }
    }
};

} // namespace

TEST_F(Bar, HelpAsksOnceAfterAMinuteWithoutInputAndAgainOnlyWhenReEnabled) {
    // 60000 ms at 40 ms a frame is 1500 ticks; the watch fires on the tick that exceeds them.
    ASSERT_EQ(gStage.msToFrames(InterfaceScene::kIdleMs), 1500);
    bar().enableHelp(true, true);
    idle(1500);
    EXPECT_TRUE(host().commands.empty());
    idle(1);
    EXPECT_EQ(host().commands, std::vector<int32_t>{InterfaceScene::HelpCommand});
    EXPECT_FALSE(bar().helpButton().isEnabled());
    EXPECT_EQ(bar().idleTicks(), -1);

    // Nothing more, however long the child waits, until the owner has given the help.
    idle(3000);
    EXPECT_EQ(host().commands.size(), 1u);
    bar().enableHelp(true, true);
    idle(1501);
    EXPECT_EQ(host().commands.size(), 2u);
}

TEST_F(Bar, WatchOffOrHelpDisabledNeverAsks) {
    bar().enableHelp(true, false); // help offered, not watched
    idle(2000);
    bar().enableHelp(false, true); // watched, but help not available: the count stands still
    idle(2000);
    EXPECT_EQ(bar().idleTicks(), 0);
    EXPECT_TRUE(host().commands.empty());
}

TEST_F(Bar, PressesKeysAndShowingRestartTheWatchPointerMovesDoNot) {
    struct Case {
        const char* what;
        std::function<void(InterfaceScene&)> act;
        bool restarts;
    };
    const std::vector<Case> cases = {
        {"mouse move", [](InterfaceScene&) { dispatch::deliverMouseMove(kAwayX, kAwayY); }, false},
        {"mouse drag", [](InterfaceScene&) { dispatch::deliverMouseDrag(kAwayX, kAwayY); }, false},
        {"mouse up", [](InterfaceScene&) { dispatch::deliverMouseUp(kAwayX, kAwayY); }, false},
        {"press off the buttons",
         [](InterfaceScene&) { dispatch::deliverMouseDown(kAwayX, kAwayY); }, true},
        {"key", [](InterfaceScene&) { dispatch::deliverKey('a'); }, true},
        {"setVisible", [](InterfaceScene& bar) { bar.setVisible(true); }, true},
        {"a button's press", [](InterfaceScene& bar) { bar.buttonDown(&bar.stopButton()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host().commands.clear();
        bar().enableHelp(true, true);
        idle(1000);
        c.act(bar());
        dispatch::deliverMouseUp(kAwayX, kAwayY); // let go of anything pressed
        h.drain();
        idle(501);
        if (c.restarts) {
            EXPECT_TRUE(host().commands.empty());
            EXPECT_EQ(bar().idleTicks(), 501);
            idle(1000);
        }
        EXPECT_EQ(host().commands, std::vector<int32_t>{InterfaceScene::HelpCommand});
    }
}

TEST_F(Bar, EachButtonClicksAndPostsItsCommand) {
    struct Case {
        const ButtonSprite& button;
        int32_t code;
    };
    const Case cases[] = {
        {bar().replayButton(), InterfaceScene::ReplayCommand},
        {bar().stopButton(), InterfaceScene::StopCommand},
        {bar().helpButton(), InterfaceScene::HelpCommand},
        {bar().nextButton(), InterfaceScene::NextCommand},
    };
    bar().enableHelp(true, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        host().commands.clear();
        const int32_t ring = gSceneManager.ringIndex();
        click(c.button);
        h.drain();
        EXPECT_EQ(host().commands, std::vector<int32_t>{c.code});
        EXPECT_EQ(gSceneManager.ringIndex(), (ring + 1) % SceneManager::kRingSize)
            << "one click sound";
    }
    // Help given by the button switches the watch off and waits to be re-enabled.
    EXPECT_FALSE(bar().helpButton().isEnabled());
    EXPECT_EQ(bar().idleTicks(), -1);

    // Keys never reach the buttons.
    host().commands.clear();
    dispatch::deliverKey(' ');
    dispatch::deliverKey(0x0D);
    h.drain();
    EXPECT_TRUE(host().commands.empty());
}

TEST_F(Bar, DisabledButtonsAreSilentAndPostNothing) {
    bar().enableReplay(false, false);
    bar().enableHelp(false, false);
    bar().enableNext(false);
    const int32_t ring = gSceneManager.ringIndex();
    for (const ButtonSprite* button :
         {&bar().replayButton(), &bar().helpButton(), &bar().nextButton()}) {
        EXPECT_EQ(button->frame(), ButtonSprite::Disabled);
        click(*button);
    }
    h.drain();
    EXPECT_TRUE(host().commands.empty());
    EXPECT_EQ(gSceneManager.ringIndex(), ring) << "no click sound";

    // A click already on its way when its button is disabled no longer counts.
    bar().enableNext(true);
    click(bar().nextButton());
    bar().enableNext(false);
    h.drain();
    EXPECT_TRUE(host().commands.empty());
}

TEST_F(Bar, BusyReplayLooksHighlightedAndIgnoresTheMouse) {
    const ButtonSprite& replay = bar().replayButton();
    bar().enableReplay(false, true);
    EXPECT_EQ(replay.frame(), ButtonSprite::Highlighted);
    const int32_t x = replay.x() + replay.width() / 2, y = replay.y() + replay.height() / 2;
    dispatch::deliverMouseMove(kAwayX, kAwayY);
    dispatch::deliverMouseDown(x, y);
    dispatch::deliverMouseUp(x, y);
    h.drain();
    EXPECT_EQ(replay.frame(), ButtonSprite::Highlighted);
    EXPECT_TRUE(host().commands.empty());

    // No longer busy, just unavailable; then available again.
    bar().enableReplay(false, false);
    EXPECT_EQ(replay.frame(), ButtonSprite::Disabled);
    bar().enableReplay(true, true);
    EXPECT_EQ(replay.frame(), ButtonSprite::Normal);
    click(replay);
    h.drain();
    EXPECT_EQ(host().commands, std::vector<int32_t>{InterfaceScene::ReplayCommand});
}

TEST_F(Bar, HiddenBarIgnoresClicks) {
    bar().setVisible(false);
    EXPECT_FALSE(bar().nameText().isVisible());
    click(bar().stopButton());
    h.drain();
    EXPECT_TRUE(host().commands.empty());
    bar().setVisible(true);
    click(bar().stopButton());
    h.drain();
    EXPECT_EQ(host().commands, std::vector<int32_t>{InterfaceScene::StopCommand});
}

TEST_F(Bar, ShowsTheSignedInPlayerAndKeepsTheTextsWhenNobodyIs) {
    TempFolder data;
    gSettings.setPathsForTesting(data.path().c_str(), "");
    std::string header = "Anna";
    header.resize(32, '\0');
    header += std::string{char(137), 0, 0, 0} + std::string(12, '\0');
    data.write("Anna.vtp", header);

    EXPECT_STREQ(bar().nameText().text().text(), "") << "nobody signed in at start";
    ASSERT_FALSE(isNewPlayer(currentPlayer.open("anna")));
    bar().showPlayer();
    EXPECT_STREQ(bar().nameText().text().text(), "Anna");
    EXPECT_STREQ(bar().scoreText().text().text(), "137");
    EXPECT_EQ(bar().nameText().alignment(), TextSprite::Centered);

    currentPlayer.close();
    ASSERT_FALSE(currentPlayer.isSignedIn());
    bar().showPlayer();
    EXPECT_STREQ(bar().nameText().text().text(), "Anna");
    EXPECT_STREQ(bar().scoreText().text().text(), "137");
    gSettings.setPathsForTesting("", "");
}

TEST_F(Bar, StopReleasesEverythingAndTheWatchAndIsSafeTwice) {
    bar().enableHelp(true, true);
    bar().stop();
    EXPECT_FALSE(bar().helpButton().hasSprite());
    EXPECT_FALSE(bar().nameText().hasSprite());
    EXPECT_EQ(bar().idleTicks(), -1);
    bar().stop();
    idle(2000);
    EXPECT_TRUE(host().commands.empty());
    bar().start();
    EXPECT_TRUE(bar().helpButton().hasSprite());
}
