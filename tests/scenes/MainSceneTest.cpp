// The map driven through the dispatch, with the real sign-in panel, interface bar, dialogue and
// options over a fresh data folder of player files. A request for the assessment is recorded
// and makes no scene, so each test sees the map hand over and nothing more.

#include "scenes/MainScene.h"
#include "support/SceneHarness.h"

#include "../players/TempFolder.h"
#include "foundation/Clock.h"
#include "media/ImageSet.h"
#include "platform/Application.h"
#include "platform/SpriteWorld.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"
#include "players/TeacherLists.h"
#include "scenes/TestWords.h"
#include "shell/Messenger.h"
#include "support/LittleEndian.h"
#include "support/SteppedFrames.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<int32_t> gRequested;

// The real scenes, but the assessment is only recorded.
BaseScene* recordingFactory(int32_t id) {
    gRequested.push_back(id);
    return id == AssessmentSceneId ? nullptr : createScene(id);
}

MainScene* mainScene() {
    return dynamic_cast<MainScene*>(gSceneManager.current());
}

// A player file at a given place in the course, as the data folder keeps it.
void writePlayer(const TempFolder& data, const std::string& name, int32_t lesson,
                 uint32_t activity) {
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.resize(kPlayerNameBytes, 0);
    fixtures::putLE(bytes, 0, 4); // score
    fixtures::putLE(bytes, uint32_t(lesson), 4);
    fixtures::putLE(bytes, activity, 4);
    fixtures::putLE(bytes, 0, 4); // no results
    data.write(name + ".vtp", std::string(bytes.begin(), bytes.end()));
}

bool samePixels(const platform::Pixmap& a, const platform::Pixmap& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + size_t(a.width()) * size_t(a.height()), b.data());
}

// Whether the sprite shows the first image of the named picture of folder "Main".
bool showsPicture(const AnimatedSprite& sprite, const char* name) {
    ImageSet picture;
    BaseScene::loadImageSet(picture, "Main", name);
    picture.select(0);
    return sprite.hasSprite() && samePixels(sprite.frames().image(), picture.image());
}

// The stage background at (x, y) is the named picture's pixel there.
uint32_t pictureAt(const char* name, int32_t x, int32_t y) {
    ImageSet picture;
    BaseScene::loadImageSet(picture, "Main", name);
    picture.select(0);
    return platform::rgbOf(picture.image().pixel(x, y));
}
uint32_t stageAt(int32_t x, int32_t y) {
    gStage.render();
    return platform::rgbOf(gStage.spriteWorld()->composed().pixel(x, y));
}
// A corner no sprite of the map, the bar or the sign-in panel covers.
constexpr int32_t kBareX = 20, kBareY = 590;
constexpr int32_t kAwayX = 60, kAwayY = 300;

int32_t centreX(const BaseSprite& s) {
    return s.x() + s.width() / 2;
}
int32_t centreY(const BaseSprite& s) {
    return s.y() + s.height() / 2;
}

QWidget* optionsDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == "Player Options")
            return widget;
    return nullptr;
}

class Map : public ::testing::Test {
  protected:
    void SetUp() override {
        gSettings.setPathsForTesting(data.path().c_str(), "");
        h.startScenes();
        gSceneManager.setSceneFactory(recordingFactory);
        gRequested.clear();
    }
    void TearDown() override {
        gSceneManager.endScene();
        currentPlayer.close();
        gSettings.setPathsForTesting("", "");
    }

    MainScene& scene() { return *mainScene(); }

    // A new map scene, as the manager makes one after the introduction or an assessment.
    void enterMap() {
        gSceneManager.endScene();
        gSceneManager.switchTo(MainSceneId);
        ASSERT_NE(mainScene(), nullptr);
        gRequested.clear();
    }
    // The map of a player already signed in.
    void mapFor(const char* name) {
        ASSERT_NE(currentPlayer.open(name), PlayerOpened::Unreadable);
        enterMap();
        EXPECT_EQ(scene().state(), MainScene::ShowMap);
        h.tick();
        ASSERT_EQ(scene().state(), MainScene::MapReady);
    }
    // Nobody signed in: the next frame brings the sign-in panel.
    void signInScreen() {
        enterMap();
        EXPECT_EQ(scene().state(), MainScene::NeedSignIn);
        h.tick();
        ASSERT_EQ(scene().state(), MainScene::SigningIn);
    }
    void type(const std::string& keys) {
        for (char c : keys)
            dispatch::deliverKey(uint8_t(c));
        h.drain();
    }
    void click(const BaseSprite& sprite) {
        dispatch::deliverMouseDown(centreX(sprite), centreY(sprite));
        dispatch::deliverMouseUp(centreX(sprite), centreY(sprite));
        h.drain();
    }

    // Everything the map shows, shown or hidden together.
    void expectMapShown(bool shown) {
        const MainScene& s = scene();
        for (int32_t i = 0; i < MainScene::kLessonCount; ++i) {
            EXPECT_EQ(s.lessonButton(i).isVisible(), shown) << "lesson " << i + 1;
            EXPECT_EQ(s.lessonButton(i).isEnabled(), shown) << "lesson " << i + 1;
            if (s.levelMark(i).hasSprite()) {
                EXPECT_EQ(s.levelMark(i).isVisible(), shown) << "mark " << i + 1;
            }
        }
        for (int32_t i = 0; i < MainScene::kIndicatorCount; ++i) {
            EXPECT_EQ(s.activityButton(i).isVisible(), shown);
            EXPECT_EQ(s.musicButton(i).isVisible(), shown);
        }
        EXPECT_EQ(s.preTestButton().isVisible(), shown);
        EXPECT_EQ(s.postTestButton().isVisible(), shown);
        EXPECT_EQ(s.sphereLevel().isVisible(), shown);
        EXPECT_EQ(s.sphereReload().isVisible(), shown);
        EXPECT_EQ(s.interfaceBar().stopButton().isVisible(), shown);
        if (!shown) {
            EXPECT_FALSE(s.lessonFlag().isVisible());
        }
    }
    void expectDarkWithSignIn() {
        EXPECT_EQ(scene().state(), MainScene::SigningIn);
        EXPECT_EQ(stageAt(kBareX, kBareY), pictureAt("Main Scene Dark", kBareX, kBareY));
        EXPECT_TRUE(scene().signIn().goButton().hasSprite());
        expectMapShown(false);
    }

    TempFolder data;
    SceneHarness h;
};

} // namespace

TEST_F(Map, TheIntroductionLeadsToTheSignInPanelAndAChildsGoToTheMap) {
    ASSERT_NE(pictureAt("Main Scene Dark", kBareX, kBareY),
              pictureAt("Main Scene BG", kBareX, kBareY));
    // The introduction runs out and asks for the map.
    h.tick();
    ASSERT_TRUE(dispatch::deliverOneShot());
    h.tick();
    h.drain();
    ASSERT_NE(mainScene(), nullptr);
    EXPECT_EQ(gRequested, std::vector<int32_t>{MainSceneId});
    EXPECT_EQ(scene().state(), MainScene::NeedSignIn);
    EXPECT_EQ(stageAt(kBareX, kBareY), 0x000000u) << "blank until the first frame";

    h.tick();
    expectDarkWithSignIn();

    type("Ann\r");
    EXPECT_EQ(scene().state(), MainScene::ShowMap);
    EXPECT_TRUE(std::filesystem::exists(data / "Ann.vtp"));
    h.tick();
    EXPECT_EQ(scene().state(), MainScene::MapReady);
    EXPECT_EQ(stageAt(kBareX, kBareY), pictureAt("Main Scene BG", kBareX, kBareY));
    expectMapShown(true);
    EXPECT_STREQ(scene().interfaceBar().nameText().text().text(), "Ann");
    EXPECT_STREQ(scene().interfaceBar().scoreText().text().text(), "0");
    EXPECT_TRUE(scene().interfaceBar().helpButton().isEnabled());
    EXPECT_FALSE(scene().interfaceBar().replayButton().isEnabled());
    EXPECT_FALSE(scene().interfaceBar().nextButton().isEnabled());
    EXPECT_TRUE(h.alerts().boxes().empty());
}

// The wheel reaches the panel through the map's scene and the scene manager, as from the window.
TEST_F(Map, TheMouseWheelScrollsTheSignInListOfAClass) {
    for (int i = 0; i < 30; ++i) {
        Player child;
        ASSERT_EQ(child.open(("Child " + std::to_string(10 + i)).c_str()), PlayerOpened::Created);
        child.close();
    }
    signInScreen();
    const SignInScene& panel = scene().signIn();
    dispatch::deliverMouseWheel(centreX(panel.row(2)), centreY(panel.row(2)), 3);
    h.drain();
    EXPECT_EQ(panel.topRow(), 3);
    dispatch::deliverMouseWheel(centreX(panel.row(2)), centreY(panel.row(2)), 100);
    h.drain();
    EXPECT_EQ(panel.topRow(), 31 - SignInScene::kRowCount) << "the last name in the last row";
    EXPECT_STREQ(panel.row(SignInScene::kRowCount - 1).text().text(), "Teacher");
}

TEST_F(Map, ProgressShowsAsMarksIndicatorsAndSphere) {
    struct Case {
        const char* label;
        const char* name; // "Teacher" has no file
        int32_t lesson;
        uint32_t activity;
        int32_t marks;
        const char* lastMark;
        std::array<bool, 6> activities;
        std::array<bool, 6> music;
        int32_t sphere;
    };
    const Case cases[] = {
        {"new child",
         "Ann",
         0,
         ActivityCode::PATN,
         1,
         "Level 1",
         {true, false, false, false, false, false},
         {false, false, false, false, false, false},
         1},
        {"the teacher",
         "Teacher",
         -1,
         ActivityCode::DONE,
         20,
         "Level 5",
         {true, true, true, true, true, true},
         {true, true, true, true, true, true},
         5},
        {"lesson 5 at the recycler",
         "Bob",
         4,
         ActivityCode::RECY,
         5,
         "Level 2",
         {true, true, true, false, false, false},
         {true, false, false, false, false, false},
         2},
        {"lesson 20 at the story",
         "Cy",
         19,
         ActivityCode::READ,
         20,
         "Level 5",
         {true, true, true, true, true, true},
         {true, true, true, true, true, false},
         5},
        {"an unknown activity",
         "Dee",
         9,
         fourCharCode("XXXX"),
         10,
         "Level 3",
         {false, false, false, false, false, false},
         {true, true, true, false, false, false},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The new child's file is made by signing in; the teacher has none.
        if (c.lesson > 0)
            writePlayer(data, c.name, c.lesson, c.activity);
        mapFor(c.name);
        ASSERT_EQ(currentPlayer.lesson(), c.lesson);
        const MainScene& s = scene();
        for (int32_t i = 0; i < MainScene::kLessonCount; ++i) {
            EXPECT_TRUE(s.lessonButton(i).isEnabled()) << "lesson " << i + 1;
            EXPECT_EQ(s.levelMark(i).hasSprite(), i < c.marks) << "mark " << i + 1;
        }
        const AnimatedSprite& last = s.levelMark(c.marks - 1);
        EXPECT_TRUE(showsPicture(last, c.lastMark));
        EXPECT_EQ(last.x(), 387);
        EXPECT_EQ(last.layer(), 2);
        for (int32_t i = 0; i < MainScene::kIndicatorCount; ++i) {
            EXPECT_EQ(s.activityButton(i).isEnabled(), c.activities[size_t(i)]) << "activity " << i;
            EXPECT_EQ(s.musicButton(i).isEnabled(), c.music[size_t(i)]) << "music " << i;
        }
        EXPECT_EQ(s.sphereLevelShown(), c.sphere);
        EXPECT_TRUE(s.sphereLevel().hasSprite());
        EXPECT_EQ(s.sphereLevel().x(), 750);
        EXPECT_TRUE(s.sphereReload().hasSprite());
        currentPlayer.close();
    }
}

TEST_F(Map, ALessonOrATestButtonSetsTheChosenListAndAsksForTheAssessment) {
    struct Case {
        const char* label;
        const ButtonSprite& (*button)(const MainScene&);
        int32_t list;
    };
    const Case cases[] = {
        {"lesson 7", [](const MainScene& s) -> const ButtonSprite& { return s.lessonButton(6); },
         6},
        {"lesson 1", [](const MainScene& s) -> const ButtonSprite& { return s.lessonButton(0); },
         0},
        {"lesson 20", [](const MainScene& s) -> const ButtonSprite& { return s.lessonButton(19); },
         19},
        {"PreTest", [](const MainScene& s) -> const ButtonSprite& { return s.preTestButton(); },
         kPreTestList},
        {"PostTest", [](const MainScene& s) -> const ButtonSprite& { return s.postTestButton(); },
         kPostTestList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        mapFor("Ann");
        EXPECT_EQ(currentPlayer.chosenList(), kPreTestList) << "every map starts unchosen";
        currentPlayer.setChosenList(3); // so that the pre-test's -1 is seen to be set
        click(c.button(scene()));
        EXPECT_EQ(currentPlayer.chosenList(), c.list);
        EXPECT_EQ(gRequested, std::vector<int32_t>{AssessmentSceneId});
        EXPECT_EQ(mainScene(), nullptr) << "the map handed over";
        currentPlayer.close();
    }
}

TEST_F(Map, OnlyAWholeClickOnALessonOrTestChoosesAndIndicatorsNeverReact) {
    mapFor("Ann");
    const ButtonSprite& lesson7 = scene().lessonButton(6);

    // Pressed on lesson 7, released away from it: the click sounds, nothing is chosen.
    int32_t ring = gSceneManager.ringIndex();
    dispatch::deliverMouseDown(centreX(lesson7), centreY(lesson7));
    dispatch::deliverMouseDrag(kAwayX, kAwayY);
    dispatch::deliverMouseUp(kAwayX, kAwayY);
    h.drain();
    EXPECT_EQ(gSceneManager.ringIndex(), (ring + 1) % SceneManager::kRingSize);
    EXPECT_EQ(currentPlayer.chosenList(), kPreTestList);
    EXPECT_TRUE(gRequested.empty());
    EXPECT_EQ(scene().state(), MainScene::MapReady);

    // The lit "Pattern" and the unlit "Strings": no sound, no choice, no look of being pressed.
    ring = gSceneManager.ringIndex();
    for (const ButtonSprite* indicator : {&scene().activityButton(0), &scene().musicButton(0)}) {
        const int32_t look = indicator->frame();
        dispatch::deliverMouseMove(centreX(*indicator), centreY(*indicator));
        dispatch::deliverMouseDown(centreX(*indicator), centreY(*indicator));
        EXPECT_EQ(indicator->frame(), look);
        dispatch::deliverMouseUp(centreX(*indicator), centreY(*indicator));
        h.drain();
    }
    EXPECT_EQ(gSceneManager.ringIndex(), ring);
    EXPECT_TRUE(gRequested.empty());
    EXPECT_EQ(currentPlayer.chosenList(), kPreTestList);
}

TEST_F(Map, TheFlagOfTheLessonUnderThePointerShowsBesideIt) {
    writePlayer(data, "Cy", 19, ActivityCode::READ); // every lesson has its mark
    mapFor("Cy");
    const MainScene& s = scene();
    EXPECT_FALSE(s.lessonFlag().isVisible());
    EXPECT_EQ(s.lessonFlag().layer(), 0);

    for (const BaseSprite* over : {static_cast<const BaseSprite*>(&s.lessonButton(8)),
                                   static_cast<const BaseSprite*>(&s.levelMark(8))}) {
        dispatch::deliverMouseMove(centreX(*over), centreY(*over));
        EXPECT_TRUE(s.lessonFlag().isVisible());
        EXPECT_EQ(s.lessonFlag().frame(), 8);
        EXPECT_EQ(s.lessonFlag().x(), 251);
        EXPECT_EQ(s.lessonFlag().y(), 365);
        dispatch::deliverMouseMove(kAwayX, kAwayY);
        EXPECT_FALSE(s.lessonFlag().isVisible());
    }
    // Lesson 6's flag stands on the other side of the path.
    dispatch::deliverMouseMove(centreX(s.lessonButton(5)), centreY(s.lessonButton(5)));
    EXPECT_EQ(s.lessonFlag().frame(), 5);
    EXPECT_EQ(s.lessonFlag().x(), 422);
    EXPECT_EQ(s.lessonFlag().y(), 441);
}

TEST_F(Map, HelpPlaysUntilItsEndSpaceOrAnyButtonAndIsOfferedAgain) {
    enum class End { ClipEnds, Space, ButtonClick };
    for (End end : {End::ClipEnds, End::Space, End::ButtonClick}) {
        SCOPED_TRACE(int(end));
        mapFor("Ann");
        click(scene().interfaceBar().helpButton());
        ASSERT_EQ(scene().state(), MainScene::MapHelp);
        EXPECT_TRUE(scene().dialogue().voiceBusy());
        EXPECT_FALSE(scene().interfaceBar().helpButton().isEnabled());

        switch (end) {
        case End::ClipEnds:
            h.advanceMedia(30000);
            h.drain();
            break;
        case End::Space:
            type(" ");
            break;
        case End::ButtonClick:
            click(scene().lessonButton(2));
            EXPECT_EQ(currentPlayer.chosenList(), 2) << "the click also chooses";
            EXPECT_EQ(gRequested, std::vector<int32_t>{AssessmentSceneId});
            gSceneManager.endScene(); // what remains of the map before it was replaced
            currentPlayer.close();
            continue;
        }
        EXPECT_EQ(scene().state(), MainScene::MapReady);
        EXPECT_EQ(scene().dialogue().stepCount(), 0) << "no script left running";
        EXPECT_TRUE(scene().interfaceBar().helpButton().isEnabled());
        currentPlayer.close();
    }
}

TEST_F(Map, TheAutomaticHintComesOncePerShowingOfTheMap) {
    const int32_t minute = gStage.msToFrames(60000);
    mapFor("Ann");
    h.tick(minute + 1);
    h.drain();
    ASSERT_EQ(scene().state(), MainScene::MapHelp);
    type(" ");
    ASSERT_EQ(scene().state(), MainScene::MapReady);

    h.tick(2 * minute);
    h.drain();
    EXPECT_EQ(scene().state(), MainScene::MapReady) << "no second hint on the same map";
    EXPECT_EQ(scene().dialogue().stepCount(), 0) << "no script left running";

    // Signed out and in again: a new showing, a new hint.
    click(scene().interfaceBar().stopButton());
    h.tick();
    type("Ann\r");
    h.tick();
    ASSERT_EQ(scene().state(), MainScene::MapReady);
    h.tick(minute + 1);
    h.drain();
    EXPECT_EQ(scene().state(), MainScene::MapHelp);
}

// The stage sleeps between the caret's changes and wakes for each one exactly when it blinked
// on the beat of every frame: on at the first tick, then every ten ticks.
TEST_F(Map, WhileTheStageSleepsTheCaretBlinksOnTime) {
    signInScreen();
    const TextSprite& entry = scene().signIn().entry();
    const int32_t x = entry.x() + entry.caretX(), y = entry.y() + entry.textTop() + 2;
    SteppedFrames frames;
    std::vector<int64_t> changes;
    int wakes = 0;
    for (uint32_t look = stageAt(x, y); frames.wakeNext(2000); ++wakes) {
        if (stageAt(x, y) != look)
            changes.push_back(frames.nowMs());
        look = stageAt(x, y);
    }
    EXPECT_EQ(changes, (std::vector<int64_t>{40, 440, 840, 1240, 1640}));
    EXPECT_EQ(wakes, 5);
}

// Asleep on the map, the hint still comes on the tick that ends the idle minute.
TEST_F(Map, WhileTheStageSleepsTheHintComesAfterTheSameMinute) {
    mapFor("Ann"); // the tick that showed the map counted once
    ASSERT_EQ(scene().interfaceBar().idleTicks(), 1);
    SteppedFrames frames;
    // 1500 ticks of 40 ms from the map's own: the last one, at 60 s, gives the hint.
    EXPECT_EQ(frames.wakeUntil(59999), 1);
    h.drain();
    EXPECT_EQ(scene().state(), MainScene::MapReady);
    EXPECT_EQ(frames.wakeUntil(60000), 1);
    h.drain();
    EXPECT_EQ(scene().state(), MainScene::MapHelp);
}

TEST_F(Map, StopSignsTheChildOutAndTheSignInPanelReturns) {
    mapFor("Ann");
    const ButtonSprite& lesson1 = scene().lessonButton(0);
    dispatch::deliverMouseMove(centreX(lesson1), centreY(lesson1));
    ASSERT_TRUE(scene().lessonFlag().isVisible());

    // A click on Stop without passing over the map on the way.
    const ButtonSprite& stop = scene().interfaceBar().stopButton();
    dispatch::deliverMouseDown(centreX(stop), centreY(stop));
    dispatch::deliverMouseUp(centreX(stop), centreY(stop));
    h.drain();
    EXPECT_FALSE(currentPlayer.isSignedIn());
    EXPECT_EQ(scene().state(), MainScene::NeedSignIn);
    h.tick();
    expectDarkWithSignIn();
    EXPECT_TRUE(h.alerts().boxes().empty()) << "no quit question with a child signed in";

    // The next child gets a fresh map.
    type("Bob\r");
    h.tick();
    EXPECT_EQ(scene().state(), MainScene::MapReady);
    EXPECT_STREQ(scene().interfaceBar().nameText().text().text(), "Bob");
    expectMapShown(true);
}

TEST_F(Map, StopWithNobodySignedInAsksToQuitAndCancelChangesNothing) {
    signInScreen();
    gMessenger.postCommand(&scene().interfaceBar(), InterfaceScene::StopCommand);
    h.alerts().answer(false);
    h.drain();
    ASSERT_EQ(h.alerts().boxes().size(), 1u);
    EXPECT_EQ(h.alerts().boxes()[0].caption, "Question");
    EXPECT_EQ(h.alerts().boxes()[0].text, "Are you sure you want to quit?");
    EXPECT_FALSE(platform::quitRequested());
    expectDarkWithSignIn();

    // Help outside the waiting map does nothing; a command from anyone but the bar neither.
    gMessenger.postCommand(&scene().interfaceBar(), InterfaceScene::HelpCommand);
    gMessenger.postCommand(&scene(), InterfaceScene::StopCommand);
    h.drain();
    EXPECT_EQ(scene().state(), MainScene::SigningIn);
    EXPECT_EQ(scene().dialogue().stepCount(), 0) << "no script left running";
    EXPECT_EQ(h.alerts().boxes().size(), 1u);

    h.alerts().answer(true);
    gMessenger.postCommand(&scene().interfaceBar(), InterfaceScene::StopCommand);
    h.drain();
    EXPECT_TRUE(platform::quitRequested());

    // Asked outside a running loop, the quit stays with the toolkit and would end the next modal
    // loop at once (a later test's dialog); a loop of its own takes it here.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Without a data folder a new child plays from memory; Stop must still sign that child out.
TEST_F(Map, StopSignsOutAChildWhoseFileCouldNotBeMade) {
    gSettings.setPathsForTesting((data / "missing").c_str(), "");
    signInScreen();
    type("Ann\r");
    h.tick();
    ASSERT_EQ(scene().state(), MainScene::MapReady);
    ASSERT_FALSE(currentPlayer.isSignedIn());
    h.alerts().clear(); // the sign-in's warning that the results cannot be kept
    click(scene().interfaceBar().stopButton());
    EXPECT_TRUE(h.alerts().boxes().empty());
    EXPECT_FALSE(platform::quitRequested());
    EXPECT_EQ(scene().state(), MainScene::NeedSignIn);
    EXPECT_EQ(currentPlayer.name().length(), 0);
}

TEST_F(Map, TheTeacherPassesThroughTheOptionsOverTheDarkScreen) {
    signInScreen();
    type("Teacher\r");
    ASSERT_EQ(scene().state(), MainScene::TeacherOptions);
    QWidget* dialog = optionsDialog();
    ASSERT_NE(dialog, nullptr);
    h.tick(5);
    EXPECT_EQ(scene().state(), MainScene::TeacherOptions);
    EXPECT_EQ(stageAt(kBareX, kBareY), pictureAt("Main Scene Dark", kBareX, kBareY));
    expectMapShown(false);

    QPushButton* done = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Done")
            done = button;
    ASSERT_NE(done, nullptr);
    done->click();
    h.drain();
    EXPECT_EQ(optionsDialog(), nullptr);
    EXPECT_EQ(scene().state(), MainScene::ShowMap);
    h.tick();
    EXPECT_EQ(scene().state(), MainScene::MapReady);
    expectMapShown(true);
    EXPECT_STREQ(scene().interfaceBar().nameText().text().text(), "Teacher");
    EXPECT_TRUE(scene().musicButton(5).isEnabled()) << "the teacher sees the whole course";
}

TEST_F(Map, EndingTheRunOverTheOptionsClosesTheirDialog) {
    signInScreen();
    type("Teacher\r");
    ASSERT_NE(optionsDialog(), nullptr);
    gSceneManager.endScene();
    EXPECT_EQ(optionsDialog(), nullptr);
}

// A damaged lesson (one bad byte, or garbage) never ends the program: the map shows the nearest
// state it can draw, the child is told once by name, and the file keeps the value it had.
TEST_F(Map, ALessonOutOfRangeShowsTheNearestMapAndIsSaidOnce) {
    const struct {
        const char* name;
        int32_t lesson;
        bool complete; // shown as the completed course rather than the last lesson
    } cases[] = {
        {"Ria", 20, false},
        {"Sol", 2017095283, false},
        {"Tam", -7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writePlayer(data, c.name, c.lesson, ActivityCode::KARA);
        const std::string before = readBytes(data / (std::string(c.name) + ".vtp"));
        h.alerts().clear();
        signInScreen();
        type(std::string(c.name) + "\r");
        ASSERT_EQ(scene().state(), MainScene::ShowMap);
        h.tick();
        ASSERT_EQ(scene().state(), MainScene::MapReady);
        ASSERT_EQ(h.alerts().boxes().size(), 1u);
        EXPECT_NE(h.alerts().boxes()[0].text.find("\"" + std::string(c.name) + "\" is damaged"),
                  std::string::npos)
            << h.alerts().boxes()[0].text;
        const MainScene& s = scene();
        EXPECT_EQ(s.sphereLevelShown(), 5);
        EXPECT_TRUE(s.sphereLevel().hasSprite());
        EXPECT_TRUE(s.levelMark(MainScene::kLessonCount - 1).hasSprite());
        EXPECT_EQ(s.musicButton(MainScene::kIndicatorCount - 1).isEnabled(), c.complete);
        EXPECT_EQ(s.activityButton(1).isEnabled(), true);
        EXPECT_EQ(s.activityButton(MainScene::kIndicatorCount - 1).isEnabled(), c.complete);
        EXPECT_EQ(currentPlayer.lesson(), c.lesson);

        click(s.interfaceBar().stopButton());
        EXPECT_EQ(readBytes(data / (std::string(c.name) + ".vtp")), before);
        EXPECT_EQ(h.alerts().boxes().size(), 1u) << "said once";
    }
}

// ---- The teacher's lists

namespace {

// A list file as the lists window leaves it, saved at minute `minute` of one morning.
TeacherList writeList(const TempFolder& data, const std::string& key, const std::string& name,
                      int words, int minute) {
    TeacherList list;
    list.key = key;
    list.name = name;
    list.language = "en";
    list.savedAt = packDateTime(2026, 11, 14, 8, minute, 0);
    for (int i = 0; i < words; ++i)
        list.words.push_back({"word" + std::to_string(i), "", "", "", ""});
    data.write(key + kTeacherListExtension, teacherListFileBytes(list));
    return list;
}

} // namespace

TEST_F(Map, WithoutAListToTakeTheClassListsButtonStaysHidden) {
    writeList(data, "empty", "Nothing yet", 0, 1);
    data.write("spoilt" + std::string(kTeacherListExtension), "VT List 1\ngarbage");
    mapFor("Ann");
    EXPECT_FALSE(scene().classListsButton().isVisible());
    EXPECT_FALSE(scene().classListsButton().isEnabled());
    click(scene().classListsButton());
    EXPECT_EQ(scene().state(), MainScene::MapReady);
    EXPECT_TRUE(h.alerts().boxes().empty()) << "a child is never told of a damaged list";
}

// Newest first, eight rows that scroll by the buttons and the wheel; a row chooses, a click
// beside the panel closes it.
TEST_F(Map, TheClassListsPanelScrollsNewestFirstAndAChoiceHandsTheWholeListToTheTest) {
    for (int i = 0; i < 12; ++i)
        writeList(data, "k" + std::to_string(i), "Week " + std::to_string(i + 1), 3 + i, i);
    writeList(data, "empty", "Nothing yet", 0, 59);
    mapFor("Ann");
    ASSERT_TRUE(scene().classListsButton().isVisible());
    click(scene().classListsButton());
    ASSERT_EQ(scene().state(), MainScene::ClassLists);
    const ClassListsScene& panel = scene().classLists();
    ASSERT_EQ(panel.lists().size(), 12u) << "a list without words is not offered";
    EXPECT_STREQ(panel.row(0).text().text(), "Week 12");
    EXPECT_STREQ(panel.row(7).text().text(), "Week 5");
    EXPECT_FALSE(panel.scrollUp().isEnabled());

    click(panel.scrollDown());
    EXPECT_EQ(panel.topRow(), 1);
    dispatch::deliverMouseWheel(centreX(panel.row(2)), centreY(panel.row(2)), 100);
    h.drain();
    EXPECT_EQ(panel.topRow(), 12 - ClassListsScene::kRowCount);
    EXPECT_STREQ(panel.row(ClassListsScene::kRowCount - 1).text().text(), "Week 1");
    EXPECT_FALSE(panel.scrollDown().isEnabled());
    dispatch::deliverMouseWheel(kAwayX, kAwayY, -1);
    h.drain();
    EXPECT_EQ(panel.topRow(), 12 - ClassListsScene::kRowCount) << "the wheel off the panel";
    // The lessons under the panel take no click while it is open.
    click(scene().lessonButton(0));
    EXPECT_TRUE(gRequested.empty());

    // Beside the panel: closed, and the map is as before.
    dispatch::deliverMouseDown(kAwayX, kAwayY);
    dispatch::deliverMouseUp(kAwayX, kAwayY);
    h.drain();
    EXPECT_EQ(scene().state(), MainScene::MapReady);
    EXPECT_FALSE(panel.panel().hasSprite());
    EXPECT_TRUE(gRequested.empty());

    click(scene().classListsButton());
    click(scene().classLists().row(1)); // "Week 11", 13 words
    EXPECT_EQ(gRequested, std::vector<int32_t>{AssessmentSceneId});
    TestWords test;
    ASSERT_TRUE(takeNextTest(test));
    EXPECT_EQ(test.kind, TestKind::TeacherList);
    EXPECT_EQ(test.listKey, "k10");
    EXPECT_EQ(test.listName, "Week 11");
    EXPECT_EQ(test.words.size(), 13u);
    EXPECT_TRUE(h.alerts().boxes().empty());
}

TEST_F(Map, AListDeletedBeforeTheChildChoseItIsSaidAndTheMapComesBack) {
    writeList(data, "gone", "Week 9", 5, 1);
    writeList(data, "kept", "Week 8", 5, 0);
    mapFor("Ann");
    click(scene().classListsButton());
    ASSERT_EQ(scene().classLists().lists().size(), 2u);
    std::filesystem::remove(data / ("gone" + std::string(kTeacherListExtension)));
    click(scene().classLists().row(0));
    EXPECT_TRUE(gRequested.empty());
    ASSERT_EQ(h.alerts().boxes().size(), 1u);
    EXPECT_NE(h.alerts().boxes()[0].text.find("\"Week 9\""), std::string::npos);
    EXPECT_EQ(scene().state(), MainScene::MapReady);
    EXPECT_TRUE(scene().classListsButton().isVisible()) << "Week 8 is still there";
    TestWords none;
    EXPECT_FALSE(takeNextTest(none));
}
