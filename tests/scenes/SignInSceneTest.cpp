// The sign-in panel driven through the dispatch, inside a small owner scene that stands where the
// map will: it starts the panel, passes it every event and records what the panel reports. The
// data folder is a fresh temporary folder of player files.

#include "scenes/SignInScene.h"
#include "platform/boxes/PasswordBox.h"
#include "platform/system/PasswordHash.h"
#include "players/TeacherPassword.h"
#include "support/SceneHarness.h"
#include "support/SubSceneHost.h"

#include "../players/TempFolder.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

// The owner: the panel over the dark screen, passed every event, its requests kept.
class Owner : public SubSceneHost<SignInScene> {
  public:
    void start() override {
        gStage.clearBackground(0x101828);
        SubSceneHost::start();
    }

    SignInScene& panel = sub;
};

Owner* owner() {
    return dynamic_cast<Owner*>(gSceneManager.current());
}

BaseScene* makeOwner(int32_t id) {
    return id == MainSceneId ? new Owner : nullptr;
}

class SignIn : public ::testing::Test {
  protected:
    void SetUp() override {
        gSettings.setPathsForTesting(data.path().c_str(), "");
        h.startScenes(); // loads the shared fonts and sounds
        gSceneManager.endScene();
    }
    void TearDown() override {
        gSceneManager.endScene();
        currentPlayer.close();
        gSettings.setPathsForTesting("", "");
    }

    // Player files for these names, then the panel started over them.
    void startWith(std::initializer_list<const char*> players) {
        for (const char* name : players) {
            Player p;
            ASSERT_EQ(p.open(name), PlayerOpened::Created) << name;
            p.close();
        }
        gSceneManager.setSceneFactory(makeOwner);
        gSceneManager.switchTo(MainSceneId);
        ASSERT_NE(owner(), nullptr);
    }
    SignInScene& panel() { return owner()->panel; }

    void type(const std::string& keys) {
        for (char c : keys)
            dispatch::deliverKey(uint8_t(c));
        h.drain();
    }
    void click(const BaseSprite& sprite) {
        const int32_t x = sprite.x() + sprite.width() / 2, y = sprite.y() + sprite.height() / 2;
        dispatch::deliverMouseDown(x, y);
        dispatch::deliverMouseUp(x, y);
        h.drain();
    }
    // Every click sound so far has ended; what plays after this was caused after it.
    void quiet() {
        h.advanceMedia(2000);
        h.drain();
        ASSERT_FALSE(gSceneManager.keyClick().isPlaying());
        ASSERT_FALSE(gSceneManager.spaceClick().isPlaying());
    }
    bool clicked() {
        return gSceneManager.keyClick().isPlaying() || gSceneManager.spaceClick().isPlaying();
    }
    std::vector<std::string> playerFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    // A click on row i, as a child picks a name.
    void pickRow(int32_t i) {
        const int32_t y = panel().row(i).y() + panel().row(i).height() / 2;
        dispatch::deliverMouseDown(280, y);
        dispatch::deliverMouseUp(280, y);
        h.drain();
    }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < SignInScene::kRowCount; ++i)
            texts.push_back(panel().row(i).text().text());
        return texts;
    }

    TempFolder data;
    SceneHarness h;
};

const std::initializer_list<const char*> kTwelve = {"Ada", "Ben", "Cat", "Dan", "Eve", "Fay",
                                                    "Gus", "Hal", "Ivy", "Jo",  "Kim"};

} // namespace

TEST_F(SignIn, LaysOutThePanelAndListsThePlayersWithTheTeacher) {
    startWith({"bob", "Anna"});
    SignInScene& s = panel();
    const CharacterSet& small = gSceneManager.smallFont();

    EXPECT_EQ(s.panel().x(), 193);
    EXPECT_EQ(s.panel().y(), 130);
    EXPECT_EQ(s.panel().layer(), -1);
    EXPECT_GT(s.panel().width(), 300);
    const struct {
        const BaseSprite& sprite;
        int32_t x, y, layer;
    } places[] = {
        {s.entry(), 270, 166, -2},
        {s.row(0), 264, 225, -2},
        {s.row(7), 264, 225 + 7 * small.height(), -2},
        {s.scrollUp(), 506, 226, -3},
        {s.scrollDown(), 506, 357, -3},
        {s.goButton(), 530, 398, -3},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.sprite.x(), p.x);
        EXPECT_EQ(p.sprite.y(), p.y);
        EXPECT_EQ(p.sprite.layer(), p.layer);
    }
    EXPECT_EQ(s.entry().width(), 265);
    EXPECT_EQ(s.entry().height(), 28);
    EXPECT_EQ(s.row(3).width(), 240);
    EXPECT_EQ(s.row(3).height(), 24);

    // The snapshot, sorted as the list sorts, the teacher included; unused rows stay empty.
    ASSERT_EQ(s.nameCount(), 3);
    EXPECT_EQ(s.visibleRows(), 3);
    EXPECT_EQ(s.topRow(), 0);
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"Anna", "bob", "Teacher", "", "", "", "", ""}));
    EXPECT_EQ(s.entry().length(), 0);
    EXPECT_FALSE(s.goButton().isEnabled());
    EXPECT_FALSE(s.scrollUp().isEnabled());
    EXPECT_FALSE(s.scrollDown().isEnabled());
}

TEST_F(SignIn, AnEmptyDataFolderListsTheTeacherOnly) {
    startWith({});
    EXPECT_EQ(panel().nameCount(), 1);
    EXPECT_EQ(rowTexts()[0], "Teacher");
    // A click below the only row in use copies nothing.
    dispatch::deliverMouseDown(280, panel().row(3).y() + 5);
    EXPECT_EQ(panel().entry().length(), 0);
}

TEST_F(SignIn, TypingCompletesAUniqueMatchWithTheRestSelected) {
    const struct Case {
        std::initializer_list<const char*> players;
        const char* keys;
        const char* text;
        int32_t selStart, selLength;
        bool go;
    } cases[] = {
        {{"Anna", "Bob"}, "b", "Bob", 1, 2, true},
        {{"Anna", "Bob"}, "a", "Anna", 1, 3, true},
        {{"Anna", "Bob"}, "an", "Anna", 2, 2, true}, // the second key replaces the completion
        {{"Anna", "Bob"}, "BO", "Bob", 2, 1, true},  // the stored letter case wins
        {{"Anna", "Bob"}, "t", "Teacher", 1, 6, true},
        {{"Anna", "Bob"}, "bx", "Bx", 2, 0, true},   // no name begins so
        {{"Ann", "Anna"}, "ann", "ann", 3, 0, true}, // two matches: nothing completes
        {{"Ann", "Anna"}, "anna", "Anna", 4, 0, true},
        {{"Al", "Bob"}, "alb", "Alb", 3, 0, true}, // a name shorter than the text never matches
        {{"Anna", "Bob"}, "b\b", "B", 1, 0, true}, // backspace takes the completion away
        // Latin-1 letters are typed and completed like any other; an accent tells names apart.
        {{"Zo\xEB", "Zo\xE9"}, "zo", "zo", 2, 0, true},
        {{"Zo\xEB", "Zo\xE9"}, "zo\xEB", "Zo\xEB", 3, 0, true},
        {{"Zo\xEB", "Bob"}, "ZO\xCB", "Zo\xEB", 3, 0, true},
        {{"\xC9mile", "Bob"}, "\xE9", "\xC9mile", 1, 4, true},
        {{"Anna", "Bob"}, "x\xA0y", "xy", 2, 0, true}, // a no-break space would not show
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            std::filesystem::remove(entry.path());
        startWith(c.players);
        type(c.keys);
        const TextSprite& entry = panel().entry();
        EXPECT_STREQ(entry.text().text(), c.text);
        EXPECT_EQ(entry.caret(), c.selStart);
        EXPECT_EQ(entry.selectionLength(), c.selLength);
        EXPECT_EQ(panel().goButton().isEnabled(), c.go);
        gSceneManager.endScene();
    }
}

TEST_F(SignIn, ScrollButtonsEnableAtTheEndsAndQueuedClicksStayInTheList) {
    startWith(kTwelve); // eleven children and the teacher
    SignInScene& s = panel();
    ASSERT_EQ(s.nameCount(), 12);
    EXPECT_FALSE(s.scrollUp().isEnabled());
    EXPECT_TRUE(s.scrollDown().isEnabled());

    for (int i = 0; i < 4; ++i)
        click(s.scrollDown());
    EXPECT_EQ(s.topRow(), 4);
    EXPECT_EQ(rowTexts().back(), "Teacher") << "the last name is in the last row";
    EXPECT_EQ(rowTexts().front(), "Eve");
    EXPECT_FALSE(s.scrollDown().isEnabled());
    EXPECT_TRUE(s.scrollUp().isEnabled());

    // Two clicks on scroll up, both queued before the first is handled, then as many on the
    // way down from one row short of the end: the list never leaves its names.
    click(s.scrollUp());
    EXPECT_EQ(s.topRow(), 3);
    const int32_t x = s.scrollDown().x() + 5, y = s.scrollDown().y() + 5;
    for (int i = 0; i < 2; ++i) {
        dispatch::deliverMouseDown(x, y);
        dispatch::deliverMouseUp(x, y);
    }
    h.drain();
    EXPECT_EQ(s.topRow(), 4);
    EXPECT_EQ(rowTexts().back(), "Teacher");
}

// A notch of the wheel over the panel scrolls a row, as a scroll button does, and never past
// either end; the wheel elsewhere leaves the list alone.
TEST_F(SignIn, TheMouseWheelOverThePanelScrollsTheList) {
    startWith(kTwelve);
    SignInScene& s = panel();
    const int32_t x = s.row(3).x() + 10, y = s.row(3).y() + 5;
    const struct {
        int32_t atX, atY, notches, topRow;
    } turns[] = {
        {x, y, 1, 1},   {x, y, 10, 4},
        {x, y, -2, 2},  {s.goButton().x() + 5, s.goButton().y() + 5, 1, 3}, // Go is on the panel
        {10, 10, 1, 3}, {x, y, -9, 0}};
    for (const auto& t : turns) {
        dispatch::deliverMouseWheel(t.atX, t.atY, t.notches);
        h.drain();
        EXPECT_EQ(s.topRow(), t.topRow) << t.notches;
        EXPECT_EQ(rowTexts().front(), std::data(kTwelve)[t.topRow]);
        EXPECT_EQ(s.scrollUp().isEnabled(), t.topRow > 0);
        EXPECT_EQ(s.scrollDown().isEnabled(), t.topRow < 4);
    }
}

TEST_F(SignIn, CompletionScrollsTheMatchIntoView) {
    startWith(kTwelve);
    SignInScene& s = panel();
    type("k"); // Kim, the 11th of 12, below the first eight
    EXPECT_STREQ(s.entry().text().text(), "Kim");
    EXPECT_EQ(s.topRow(), 3);
    EXPECT_EQ(rowTexts().back(), "Kim");
    EXPECT_TRUE(s.scrollUp().isEnabled());
    EXPECT_TRUE(s.scrollDown().isEnabled());

    // A match above the first row becomes the first row.
    type("\b\b\b");
    ASSERT_EQ(s.entry().length(), 0);
    type("b");
    EXPECT_STREQ(s.entry().text().text(), "Ben");
    EXPECT_EQ(s.topRow(), 1);
    EXPECT_EQ(rowTexts().front(), "Ben");

    // A match already in view leaves the list where it is.
    type("\b\bf");
    EXPECT_STREQ(s.entry().text().text(), "Fay");
    EXPECT_EQ(s.topRow(), 1);
}

TEST_F(SignIn, AClickOnARowCopiesItsNameAndADoubleClickSignsIn) {
    startWith({"Anna", "Bob"});
    SignInScene& s = panel();
    const int32_t x = 280, y = s.row(1).y() + s.row(1).height() / 2;

    dispatch::deliverMouseDown(x, y);
    dispatch::deliverMouseUp(x, y);
    EXPECT_STREQ(s.entry().text().text(), "Bob");
    EXPECT_TRUE(s.goButton().isEnabled());
    EXPECT_EQ(h.drain(), 0);

    dispatch::deliverDoubleClick(x, y);
    dispatch::deliverMouseUp(x, y);
    h.drain();
    EXPECT_EQ(owner()->requests, std::vector<int32_t>{0});
    EXPECT_STREQ(currentPlayer.name().text(), "Bob");
    EXPECT_TRUE(currentPlayer.isSignedIn());
}

// Earlier versions let Create make "Sam ": picked from the list it signs in, though a typed name
// ending in a space still cannot.
TEST_F(SignIn, AListedPlayerWhoseNameEndsInASpaceCanSignIn) {
    startWith({"Sam ", "Sam"});
    SignInScene& s = panel();
    ASSERT_EQ(rowTexts()[1], "Sam ");
    type("Sam ");
    EXPECT_TRUE(s.goButton().isEnabled());
    type("\b");
    dispatch::deliverMouseDown(s.row(1).x() + 5, s.row(1).y() + 5);
    dispatch::deliverMouseUp(s.row(1).x() + 5, s.row(1).y() + 5);
    h.drain();
    EXPECT_STREQ(s.entry().text().text(), "Sam ");
    EXPECT_TRUE(s.goButton().isEnabled());
    type("\r");
    EXPECT_EQ(owner()->requests, std::vector<int32_t>{0});
    EXPECT_STREQ(currentPlayer.name().text(), "Sam ");
    EXPECT_EQ(playerFiles(), (std::vector<std::string>{"Sam .vtp", "Sam.vtp"}));
}

TEST_F(SignIn, SpacesAndEnterCannotSignInAnEmptyOrUnfinishedName) {
    startWith({"Anna"});
    SignInScene& s = panel();

    // Enter and Go with nothing typed.
    type("\r");
    click(s.goButton());
    EXPECT_TRUE(owner()->requests.empty());

    // A space first is ignored without a sound, also with shift.
    quiet();
    dispatch::deliverKey(' ', /*shift=*/true);
    EXPECT_EQ(s.entry().length(), 0);
    EXPECT_FALSE(clicked());

    // Nor can a name be made to begin with one by typing before it.
    type("zo\x1C\x1C");
    ASSERT_EQ(s.entry().caret(), 0);
    quiet();
    type(" ");
    EXPECT_STREQ(s.entry().text().text(), "zo");
    EXPECT_FALSE(clicked());

    // A space inside or at the end clicks and is kept, but a name ending in one cannot go.
    type("\x1D\x1D ");
    EXPECT_TRUE(gSceneManager.spaceClick().isPlaying());
    EXPECT_STREQ(s.entry().text().text(), "zo ");
    EXPECT_FALSE(s.goButton().isEnabled());
    type("\r");
    EXPECT_TRUE(owner()->requests.empty());

    // A name emptied while its Go is on the way signs nobody in.
    type("\b\b\b");
    dispatch::deliverKey('x');
    dispatch::deliverKey('\r');
    dispatch::deliverKey('\b');
    h.drain();
    EXPECT_TRUE(owner()->requests.empty());
    EXPECT_EQ(playerFiles(), std::vector<std::string>{"Anna.vtp"});
}

TEST_F(SignIn, GoSignsInANewChildOnceAnExistingChildAndTheTeacher) {
    const struct Case {
        const char* keys;
        const char* name;
        int32_t request;
        std::vector<std::string> files;
    } cases[] = {
        {"zed\r\r", "zed", 1, {"Anna.vtp", "zed.vtp"}}, // Enter twice: one player, one request
        {"anna\r", "Anna", 0, {"Anna.vtp"}},
        {"tEACHER\r", "Teacher", 0, {"Anna.vtp"}},
        {"Zo\xEB\r", "Zo\xEB", 1, {"Anna.vtp", "Zo\u00EB.vtp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            std::filesystem::remove(entry.path());
        startWith({"Anna"});
        type(c.keys);
        EXPECT_EQ(owner()->requests, std::vector<int32_t>{c.request});
        EXPECT_STREQ(currentPlayer.name().text(), c.name);
        EXPECT_EQ(currentPlayer.isTeacher(), std::string(c.name) == "Teacher");
        EXPECT_EQ(playerFiles(), c.files);
        currentPlayer.close();
        gSceneManager.endScene();
    }
}

// A name new only by its accents, capitals or spaces asks first: Yes signs the listed child in,
// No makes the new player. Other new names, and listed ones, ask nothing.
TEST_F(SignIn, ANameLikeAListedOneAsksWhetherItIsThatChild) {
    const struct Case {
        const char* keys;
        std::vector<bool> answers;
        const char* name;
        int32_t request;
        std::vector<std::string> asked;
        std::vector<std::string> files;
    } cases[] = {
        {"Zoe Lark\r", {true}, "Zo\xEB Lark", 0, {"Are you Zo\xEB Lark?"}, {"Zo\u00EB Lark.vtp"}},
        {"zoelark\r", {true}, "Zo\xEB Lark", 0, {"Are you Zo\xEB Lark?"}, {"Zo\u00EB Lark.vtp"}},
        {"Zoe Lark\r",
         {false},
         "Zoe Lark",
         1,
         {"Are you Zo\xEB Lark?"},
         {"Zoe Lark.vtp", "Zo\u00EB Lark.vtp"}},
        {"zo\xEB lark\r", {}, "Zo\xEB Lark", 0, {}, {"Zo\u00EB Lark.vtp"}},
        {"Zoe Park\r", {}, "Zoe Park", 1, {}, {"Zoe Park.vtp", "Zo\u00EB Lark.vtp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        for (const auto& entry : std::filesystem::directory_iterator(data.path()))
            std::filesystem::remove(entry.path());
        startWith({"Zo\xEB Lark"});
        h.alerts().clear();
        for (bool answer : c.answers)
            h.alerts().answer(answer);
        type(c.keys);
        std::vector<std::string> asked;
        for (const RecordedBox& box : h.alerts().boxes()) {
            EXPECT_EQ(box.kind, platform::BoxKind::YesNo);
            asked.push_back(box.text);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(owner()->requests, std::vector<int32_t>{c.request});
        EXPECT_STREQ(currentPlayer.name().text(), c.name);
        EXPECT_EQ(playerFiles(), c.files);
        currentPlayer.close();
        gSceneManager.endScene();
    }
}

TEST_F(SignIn, TheListIsASnapshotTakenAtStart) {
    startWith({"Anna"});
    type("Zed\r");
    ASSERT_EQ(owner()->requests, std::vector<int32_t>{1});
    EXPECT_EQ(panel().nameCount(), 2) << "the new player is not listed yet";
    panel().stop();
    panel().stop();
    EXPECT_EQ(panel().nameCount(), 0);
    panel().start();
    EXPECT_EQ(rowTexts()[2], "Zed");
    EXPECT_FALSE(panel().goButton().isEnabled());
}

TEST_F(SignIn, ATypedNameStopsAtTheRecordsLengthAndAtTheEntrysEdge) {
    startWith({});
    SignInScene& s = panel();
    const CharacterSet& font = gSceneManager.largeFont();
    ASSERT_LE(font.textWidth(std::string(33, 'i').c_str()) + 2, 265)
        << "narrow letters reach the record's length before the edge";

    type(std::string(kPlayerNameBytes, 'i'));
    ASSERT_EQ(s.entry().length(), kPlayerNameBytes);
    quiet();
    type("i");
    EXPECT_EQ(s.entry().length(), kPlayerNameBytes);
    EXPECT_FALSE(clicked()) << "a refused key makes no sound";
    // Replacing a selected letter keeps the length, so it is taken.
    dispatch::deliverKey(0x1C, /*shift=*/true);
    type("j");
    EXPECT_EQ(s.entry().length(), kPlayerNameBytes);
    EXPECT_EQ(s.entry().text().charAt(kPlayerNameBytes - 1), 'j');
    EXPECT_TRUE(clicked());

    // Wide letters meet the edge first.
    type(std::string(kPlayerNameBytes, '\b'));
    ASSERT_EQ(s.entry().length(), 0);
    type(std::string(kPlayerNameBytes, 'W'));
    const int32_t kept = s.entry().length();
    EXPECT_LT(kept, kPlayerNameBytes);
    EXPECT_LE(font.textWidth(s.entry().text()) + 2 * font.spacing(), 265);
    String more = s.entry().text();
    more.append('W');
    EXPECT_GT(font.textWidth(more) + 2 * font.spacing(), 265);
    quiet();
    type("W");
    EXPECT_EQ(s.entry().length(), kept);
    EXPECT_FALSE(clicked());
    // Enter still goes through with a full entry.
    type("\r");
    EXPECT_EQ(owner()->requests, std::vector<int32_t>{1});
}

TEST_F(SignIn, ANewChildWhoseFileCannotBeMadeIsToldAtSignIn) {
    startWith({"Anna"});
    // The shared folder went away after the panel listed it: the new child cannot be kept.
    gSettings.setPathsForTesting((data.path() + "/gone").c_str(), "");
    type("Zed\r");
    EXPECT_EQ(owner()->requests, std::vector<int32_t>{1});
    ASSERT_EQ(h.alerts().boxes().size(), 1u);
    EXPECT_EQ(h.alerts().boxes()[0].kind, platform::BoxKind::Warning);
    EXPECT_NE(h.alerts().boxes()[0].text.find("Zed"), std::string::npos)
        << h.alerts().boxes()[0].text;
    EXPECT_EQ(playerFiles(), std::vector<std::string>{"Anna.vtp"});
}

TEST_F(SignIn, TheTeachersPasswordIsAskedOnceSetAndAWrongOneSignsNobodyIn) {
    platform::setLeastHashCostForTesting(true);
    ASSERT_TRUE(setTeacherPassword("owl"));
    std::vector<std::string> typed;
    std::string answer;
    platform::setPasswordBoxHook([&](const std::string&, const std::string&) {
        typed.push_back(answer);
        return std::optional<std::string>(answer);
    });
    startWith({"Anna"});
    answer = "cat";
    type("teacher\r");
    EXPECT_TRUE(owner()->requests.empty());
    EXPECT_FALSE(currentPlayer.isSignedIn());
    EXPECT_STREQ(panel().entry().text().text(), "Teacher"); // the panel as it was
    ASSERT_EQ(h.alerts().boxes().size(), 1u);
    EXPECT_EQ(h.alerts().boxes()[0].kind, platform::BoxKind::Warning);

    answer = "owl";
    type("\r");
    EXPECT_EQ(owner()->requests, std::vector<int32_t>{0});
    EXPECT_TRUE(currentPlayer.isTeacher());
    EXPECT_EQ(typed.size(), 2u);
    // A child's name asks nothing.
    currentPlayer.close();
    gSceneManager.endScene();
    startWith({});
    type("Anna\r");
    EXPECT_EQ(typed.size(), 2u);
    EXPECT_EQ(owner()->requests, std::vector<int32_t>{0});
    platform::setPasswordBoxHook(nullptr);
    platform::setLeastHashCostForTesting(false);
}

// With a password set, a file storing the reserved name is an ordinary child however it is
// reached; only the reserved name typed or picked from the teacher's own row asks the password.
TEST_F(SignIn, AFileStoringTheTeachersNameSignsInAChildWithoutThePassword) {
    platform::setLeastHashCostForTesting(true);
    ASSERT_TRUE(setTeacherPassword("owl"));
    int asked = 0;
    platform::setPasswordBoxHook([&](const std::string&, const std::string&) {
        ++asked;
        return std::optional<std::string>("cat");
    });
    data.write("Tom.vtp", std::string("teacher") + std::string(25, '\0') +
                              std::string("\0\0\0\0\x03\0\0\0NTAP\0\0\0\0", 16));
    const struct {
        const char* how;
        std::function<void()> signIn;
        bool asks;
    } cases[] = {
        {"the file's own name typed", [&] { type("Tom\r"); }, false},
        {"the file's row picked",
         [&] {
             ASSERT_STREQ(panel().row(1).text().text(), "teacher (Tom.vtp)");
             pickRow(1);
             type("\r");
         },
         false},
        {"the reserved name typed", [&] { type("teacher\r"); }, true},
        {"the teacher's row picked",
         [&] {
             ASSERT_STREQ(panel().row(0).text().text(), "Teacher");
             pickRow(0);
             type("\r");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        asked = 0;
        startWith({});
        c.signIn();
        EXPECT_EQ(asked, c.asks ? 1 : 0);
        EXPECT_FALSE(currentPlayer.isTeacher());
        if (!c.asks) {
            EXPECT_EQ(owner()->requests, std::vector<int32_t>{0});
            EXPECT_TRUE(currentPlayer.isSignedIn());
            EXPECT_STREQ(currentPlayer.name().text(), "teacher");
            EXPECT_EQ(currentPlayer.lesson(), 3) << "Tom's own record";
        } else {
            EXPECT_TRUE(owner()->requests.empty()) << "a wrong password lets nobody in";
        }
        currentPlayer.close();
        gSceneManager.endScene();
    }
    EXPECT_EQ(playerFiles(), (std::vector<std::string>{"Teacher Password.hash", "Tom.vtp"}));
    platform::setPasswordBoxHook(nullptr);
    platform::setLeastHashCostForTesting(false);
}

// A row read from a file whose name does not match what it stores opens that file, whether it is
// picked or completed to; no second, empty player appears under its name.
TEST_F(SignIn, ARowOpensTheFileItWasReadFrom) {
    data.write("Renamed.vtp", std::string("Zed") + std::string(29, '\0') +
                                  std::string("\0\0\0\0\x04\0\0\0YCER\0\0\0\0", 16));
    const struct {
        const char* how;
        std::function<void()> signIn;
    } cases[] = {
        {"double-clicked",
         [&] {
             ASSERT_STREQ(panel().row(1).text().text(), "Zed");
             pickRow(1);
             const int32_t y = panel().row(1).y() + panel().row(1).height() / 2;
             dispatch::deliverDoubleClick(280, y);
             dispatch::deliverMouseUp(280, y);
             h.drain();
         }},
        {"completed and entered", [&] { type("z\r"); }},
        {"typed whole in other letters", [&] { type("ZED\r"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        startWith({});
        c.signIn();
        EXPECT_EQ(owner()->requests, std::vector<int32_t>{0}) << "an existing player";
        EXPECT_STREQ(currentPlayer.name().text(), "Zed");
        EXPECT_EQ(currentPlayer.lesson(), 4);
        EXPECT_EQ(currentPlayer.activity(), ActivityCode::RECY);
        currentPlayer.close();
        gSceneManager.endScene();
        EXPECT_EQ(playerFiles(), std::vector<std::string>{"Renamed.vtp"});
    }
}

// Rows never look alike, and no stored name is garbled or turned around: a file planted under
// the teacher's name and two files storing one name say which file they are; a name stored in
// UTF-8 with a right-to-left override shows the control as a mark. Picking a row still opens its
// own file.
TEST_F(SignIn, RowsThatWouldLookAlikeAreToldApartAndNoControlReordersAName) {
    const auto plant = [&](const char* file, const std::string& name, char lesson) {
        data.write(file, name + std::string(size_t(32) - name.size(), '\0') +
                             std::string("\0\0\0\0", 4) + lesson +
                             std::string("\0\0\0NTAP\0\0\0\0", 11));
    };
    plant("Teacher.vtp", "Teacher", 2);
    plant("Anna.vtp", "Anna", 3);
    plant("Anna copy.vtp", "anna", 4);
    plant("Zoe.vtp",
          "Zo\xE2\x80\xAE"
          "eoz",
          5);
    startWith({});
    EXPECT_EQ(rowTexts(),
              (std::vector<std::string>{"anna (Anna copy.vtp)", "Anna (Anna.vtp)", "Teacher",
                                        "Teacher (Teacher.vtp)", "Zo<U+202E>eoz", "", "", ""}));
    const struct {
        int32_t row;
        int32_t lesson;
    } picks[] = {{1, 3}, {0, 4}, {3, 2}, {4, 5}};
    for (const auto& pick : picks) {
        SCOPED_TRACE(pick.row);
        startWith({});
        pickRow(pick.row);
        type("\r");
        EXPECT_EQ(owner()->requests, std::vector<int32_t>{0}) << "an existing player";
        EXPECT_EQ(currentPlayer.lesson(), pick.lesson);
        currentPlayer.close();
        gSceneManager.endScene();
    }
}
