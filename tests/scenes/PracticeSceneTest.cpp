// Practice driven through the dispatch over the generated media set: a child with missed words
// kept opens the round from the map, looks, writes and checks each word until it has been typed
// right twice; what was practised is kept as practice and nothing of the child's tests changes.

#include "scenes/PracticeScene.h"
#include "support/SceneHarness.h"

#include "../players/TempFolder.h"
#include "foundation/Clock.h"
#include "media/CharacterSet.h"
#include "players/KeptTests.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"
#include "players/TeacherLists.h"
#include "scenes/MainScene.h"
#include "shell/Messenger.h"
#include "support/MediaFixtures.h"
#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kReturn = 0x0D;
constexpr int32_t kStopX = 177 + 31, kStopY = 2 + 31;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Practice : public ::testing::Test {
  protected:
    void SetUp() override {
        gSettings.setPathsForTesting(data.path().c_str(), "");
        h.startScenes();
    }
    void TearDown() override {
        gSceneManager.endScene();
        currentPlayer.close();
        gSettings.setPathsForTesting("", "");
    }

    // Anna has taken lesson 1 twice: "cake" missed both times, "rob" in the first, "pin" in
    // the second; every other word right.
    void annaMissedWords() {
        currentPlayer.open("Anna");
        const uint32_t first = packDateTime(2026, 11, 1, 9, 0, 0);
        const uint32_t second = packDateTime(2026, 11, 8, 9, 0, 0);
        for (const uint32_t when : {first, second}) {
            std::vector<Answer> answers;
            for (const char* word :
                 {"bite", "robe", "cute", "can", "cane", "pin", "pine", "whale", "rob", "cake"}) {
                const std::string w = word;
                const bool missed =
                    w == "cake" || (w == "rob" && when == first) || (w == "pin" && when == second);
                answers.push_back({when, 0, w, missed ? w.substr(1) : w, !missed});
            }
            currentPlayer.addResult(ActivityCode::TEST, when, 0, 7, 10, 30000);
            currentPlayer.addAnswers(answers);
        }
        ASSERT_TRUE(currentPlayer.save());
    }
    PracticeScene* scene() { return dynamic_cast<PracticeScene*>(gSceneManager.current()); }
    void enter(int32_t id) {
        gSceneManager.endScene();
        gSceneManager.switchTo(id);
    }
    // The practice as the map's Practise button opens it, up to its first word.
    void startPractice() {
        enter(PracticeSceneId);
        ASSERT_NE(scene(), nullptr);
        ASSERT_TRUE(dispatch::deliverOneShot());
        h.tick();
    }
    void type(const std::string& text) {
        for (char c : text)
            dispatch::deliverKey(uint8_t(c));
    }
    // Look, write and check the word asked with `typed`; gives back the word.
    std::string practise(const std::string& typed) {
        EXPECT_EQ(scene()->state(), PracticeScene::Look);
        const std::string word = scene()->round().current().word;
        dispatch::deliverKey(kReturn);
        EXPECT_EQ(scene()->state(), PracticeScene::Write);
        type(typed.empty() ? word : typed);
        dispatch::deliverKey(kReturn);
        EXPECT_EQ(scene()->state(), PracticeScene::Check);
        return word;
    }
    void pressStop() {
        dispatch::deliverMouseDown(kStopX, kStopY);
        dispatch::deliverMouseUp(kStopX, kStopY);
        h.drain();
    }
    std::vector<KeptTest> kept() const {
        Player stored;
        stored.openForReading("Anna");
        return stored.keptTests();
    }

    TempFolder data;
    SceneHarness h;
};

} // namespace

TEST_F(Practice, EachWordIsShownCoveredWrittenAndCheckedUntilRightTwice) {
    annaMissedWords();
    const std::string playerFile = fileText(data / "Anna.vtp");
    const std::string answersFile = fileText(data / "Anna.answers");
    startPractice();
    PracticeScene& s = *scene();
    ASSERT_EQ(s.round().wordsLeft(), 3u);

    // Look: the most missed word first, shown with its picture and said.
    EXPECT_EQ(s.round().current().word, "cake");
    EXPECT_STREQ(s.instruction().text().text(), "Look at the word and listen.");
    EXPECT_FALSE(s.answerField().isEnabled());
    EXPECT_TRUE(s.interfaceBar().nextButton().isEnabled());
    const uint32_t white = 0xFFFFFF;
    EXPECT_NE(platform::rgbOf(s.picture().imageWorld()->pixel(60, 60)), white);
    EXPECT_GE(s.wordCard().letterX(3), 0) << "the four letters of cake are on the card";

    // Cover and write: the word goes under the flap, the field opens.
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(s.state(), PracticeScene::Write);
    EXPECT_EQ(s.wordCard().letterX(0), -1);
    EXPECT_EQ(platform::rgbOf(s.wordCard().sprite().imageWorld()->pixel(10, 10)), 0x8EC5FFu);
    EXPECT_TRUE(s.answerField().isEnabled());

    // Check, wrong: what was typed and the right spelling, the differing letter marked.
    type("cak");
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(s.state(), PracticeScene::Check);
    EXPECT_STREQ(s.instruction().text().text(), "Nearly! Look at the marked letters.");
    EXPECT_TRUE(s.typedCard().sprite().isVisible());
    EXPECT_FALSE(s.answerField().isVisible());
    EXPECT_EQ(s.round().wordsLeft(), 3u);
    dispatch::deliverKey(kReturn);

    // The other words follow, newest miss first among equals, and each leaves when right twice.
    std::vector<std::string> order;
    while (!s.round().isOver()) {
        order.push_back(practise(""));
        EXPECT_STREQ(s.instruction().text().text(), "Right!");
        dispatch::deliverKey(kReturn);
    }
    const std::vector<std::string> expected = {"pin", "rob", "cake", "pin", "rob", "cake"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(s.state(), PracticeScene::Done);
    EXPECT_STREQ(s.instruction().text().text(), "Well done!");
    EXPECT_LE(gSceneManager.smallFont().textWidth(s.hint().text()), 340) << "inside the panel";
    EXPECT_TRUE(s.stars().isVisible());

    // Kept as one practice round at its end; the tests' files are as they were.
    const std::vector<KeptTest> rounds = kept();
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].kind, KeptKind::Practice);
    EXPECT_EQ(rounds[0].correct, 6);
    EXPECT_EQ(rounds[0].attempted, 7);
    ASSERT_EQ(rounds[0].answers.size(), 7u);
    EXPECT_EQ(rounds[0].answers[0].typed, "cak");
    EXPECT_FALSE(rounds[0].answers[0].right);
    EXPECT_EQ(fileText(data / "Anna.vtp"), playerFile);
    EXPECT_EQ(fileText(data / "Anna.answers"), answersFile);
    EXPECT_EQ(currentPlayer.results().size(), 2u);

    // Stop goes back to the map, the child still signed in; nothing more is kept.
    pressStop();
    EXPECT_NE(dynamic_cast<MainScene*>(gSceneManager.current()), nullptr);
    EXPECT_TRUE(currentPlayer.isSignedIn());
    EXPECT_EQ(kept().size(), 1u);
    EXPECT_FALSE(hasWordsToPractise()) << "every word was learnt";
}

TEST_F(Practice, StopKeepsWhatWasPractisedAndALearntWordIsNotOfferedAgain) {
    annaMissedWords();
    startPractice();
    EXPECT_EQ(practise(""), "cake");
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(practise(""), "pin");
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(practise("rb"), "rob");
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(practise(""), "cake");
    pressStop();
    const std::vector<KeptTest> rounds = kept();
    ASSERT_EQ(rounds.size(), 1u);
    EXPECT_EQ(rounds[0].attempted, 4);
    EXPECT_EQ(rounds[0].correct, 3);

    // Next time: cake has been learnt, pin needs one more right answer.
    startPractice();
    ASSERT_EQ(scene()->round().wordsLeft(), 2u);
    EXPECT_EQ(practise(""), "pin");
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(scene()->round().wordsLeft(), 1u) << "pin was right twice in all";
}

// Stop in the practice goes back to the map with the child still signed in; Stop there signs the
// child out, as after any test.
TEST_F(Practice, StopOnTheMapAfterPracticeSignsTheChildOut) {
    annaMissedWords();
    startPractice();
    for (int i = 0; i < 20 && scene()->state() != PracticeScene::Done; ++i) {
        practise("");
        dispatch::deliverKey(kReturn);
        h.tick();
    }
    ASSERT_EQ(scene()->state(), PracticeScene::Done);
    h.tick(5);
    pressStop();
    h.tick(3);
    MainScene* map = dynamic_cast<MainScene*>(gSceneManager.current());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->state(), MainScene::MapReady);
    pressStop();
    h.tick(3);
    EXPECT_EQ(map->state(), MainScene::SigningIn);
}

TEST_F(Practice, TheMapOffersPracticeOnlyWithMissedWordsKept) {
    currentPlayer.open("Anna");
    enter(MainSceneId);
    h.tick(2);
    MainScene* map = dynamic_cast<MainScene*>(gSceneManager.current());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->state(), MainScene::MapReady);
    EXPECT_FALSE(map->practiseButton().isVisible()) << "nothing missed yet";

    annaMissedWords();
    enter(MainSceneId);
    h.tick(2);
    map = dynamic_cast<MainScene*>(gSceneManager.current());
    ASSERT_TRUE(map->practiseButton().isVisible());
    const int32_t x = map->practiseButton().x() + 20, y = map->practiseButton().y() + 16;
    dispatch::deliverMouseDown(x, y);
    dispatch::deliverMouseUp(x, y);
    h.drain();
    EXPECT_NE(scene(), nullptr) << "the button opens the practice";
    EXPECT_EQ(currentPlayer.chosenList(), kPreTestList) << "the map's choice is untouched";
}

// A word missed on a teacher's list shows that list's own picture and is said with its own
// voice; once the list is deleted, the word still comes, with the neutral picture, unsaid.
TEST_F(Practice, ATeachersWordShowsItsListsOwnPictureOrTheNeutralOneWhenTheListHasGone) {
    constexpr uint32_t kBlue = 0x2040C0;
    const std::vector<uint8_t> picture =
        fixtures::png(120, 120, std::vector<uint32_t>(120 * 120, kBlue));
    const std::vector<uint8_t> tone = fixtures::toneWav(40);
    TeacherList list;
    list.name = "Week 12";
    list.language = "en";
    list.words = {{"ship", "", std::string(picture.begin(), picture.end()),
                   std::string(tone.begin(), tone.end()), ""}};
    FileSpec folder;
    folder.setFromPath(data.path().c_str());
    ASSERT_EQ(saveTeacherList(folder, list), ListSaved::Saved);
    currentPlayer.open("Anna");
    const uint32_t when = packDateTime(2026, 11, 1, 9, 0, 0);
    ASSERT_TRUE(currentPlayer.keepTest({when,
                                        KeptKind::TeacherList,
                                        list.key,
                                        list.name,
                                        0,
                                        1,
                                        5000,
                                        {{when, 0, "ship", "shp", false}}}));

    for (const bool listKept : {true, false}) {
        SCOPED_TRACE(listKept ? "the list is there" : "the list has gone");
        if (!listKept) {
            ASSERT_TRUE(deleteTeacherList(folder, list.key));
        }
        startPractice();
        ASSERT_EQ(scene()->round().current().word, "ship");
        const uint32_t shown = platform::rgbOf(scene()->picture().imageWorld()->pixel(60, 60));
        EXPECT_EQ(shown == kBlue, listKept);
        EXPECT_EQ(scene()->wordList().voice().isLoaded(), listKept);
        EXPECT_TRUE(h.alerts().boxes().empty()) << "no warning about the media set's words";
        pressStop();
    }
}
