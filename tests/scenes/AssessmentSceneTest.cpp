// The spelling test driven through the dispatch, as the window would drive it: one-shot fires
// end the pauses, frame ticks carry the scene on, the hand-stepped media clock ends each spoken
// word. Words come from a fixture folder made here (a red picture and a 40 ms tone per word),
// in an order fixed by seeding the process's generator.

#include "scenes/AssessmentScene.h"
#include "support/MediaFixtures.h"
#include "support/PictureFixtures.h"
#include "support/SceneHarness.h"

#include "foundation/Clock.h"
#include "foundation/FileSpec.h"
#include "media/CharacterSet.h"
#include "platform/boxes/MessageBox.h"
#include "platform/window/SpriteWorld.h"
#include "players/Answers.h"
#include "players/ClassSettings.h"
#include "players/KeptTests.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"
#include "players/TeacherLists.h"
#include "scenes/TestWords.h"
#include "scenes/WordLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The fixture pictures' second colour. A pixel of it at the picture's middle shows a word's
// picture is up; white shows the empty area.
constexpr uint32_t kWordColour = 0xCC2200;
// The middle of the 120-pixel picture placed at (340, 140): 60 is half its size.
constexpr int32_t kPictureCentreX = 340 + 60, kPictureCentreY = 140 + 60;
// Points inside the Stop and Next buttons, given from their top-left corners.
constexpr int32_t kStopX = 177 + 8, kStopY = 2 + 8;
constexpr int32_t kNextX = 678 + 31, kNextY = 34 + 31;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLeft = 0x1C;

// Splits wordListFor's comma-separated list. An entry the list repeats stays repeated, as cone
// does in list 5.
std::vector<std::string> wordsOf(int32_t chosenList) {
    std::vector<std::string> words;
    std::string list = wordListFor(chosenList);
    size_t from = 0;
    for (size_t comma; (comma = list.find(',', from)) != std::string::npos; from = comma + 1)
        words.push_back(list.substr(from, comma - from));
    words.push_back(list.substr(from));
    return words;
}

std::vector<std::string> sorted(std::vector<std::string> words) {
    std::sort(words.begin(), words.end());
    return words;
}

// A resource root whose "Word List" and "Sentences" hold only what a test puts there; every
// other folder is the generated media set's.
class WordFolder {
  public:
    // Every generated folder but Word List and Sentences is linked in, so the scene finds its
    // other media while the words' pictures and sounds are only what add puts there.
    WordFolder() {
        const fs::path generated = generatedMediaSet();
        fs::create_directories(wordList());
        fs::create_directories(resource() / "Sentences");
        for (const fs::directory_entry& entry : fs::directory_iterator(generated))
            if (entry.is_directory() && entry.path().filename() != "Word List" &&
                entry.path().filename() != "Sentences")
                fs::create_directory_symlink(entry.path(), resource() / entry.path().filename());
    }
    // The resource folder's parent, which the harness takes as its root.
    std::string root() const { return fs::path(scratch_.file("resource")).parent_path(); }
    std::string data() const {
        // Made on each call, so data() can be used before anything is stored.
        fs::create_directories(scratch_.file("data"));
        return scratch_.file("data");
    }

    // A single-frame 120-pixel square GIF filled with colour index 1, which is kWordColour, and a
    // 40 ms tone; either can be left out to test missing media.
    void add(const std::string& word, bool picture = true, bool sound = true) const {
        if (picture) {
            fixtures::Gif gif;
            gif.width = gif.height = 120;
            gif.colours = {0xFFFFFF, kWordColour};
            gif.frames = {fixtures::solidFrame(120, 120, 1)};
            fixtures::writeBytes(wordList() / (word + ".gif"), gif.encode());
        }
        if (sound)
            fixtures::writeBytes(wordList() / (word + ".wav"), fixtures::toneWav(40));
    }
    // A positive sentenceMs also gives each word a sentence tone of that length under Sentences.
    void addList(int32_t chosenList, int32_t sentenceMs = 0) const {
        for (const std::string& word : wordsOf(chosenList)) {
            add(word);
            if (sentenceMs > 0)
                fixtures::writeBytes(resource() / "Sentences" / (word + ".wav"),
                                     fixtures::toneWav(sentenceMs));
        }
    }
    void remove(const std::string& word, const char* extension) const {
        fs::remove(wordList() / (word + extension));
    }

  private:
    fs::path resource() const { return scratch_.file("resource"); }
    fs::path wordList() const { return resource() / "Word List"; }

    fixtures::ScratchFolder scratch_;
};

// The test's own millisecond clock, so elapsed times are exact.
uint32_t gFakeTicks = 0;
uint32_t fakeTicks() {
    return gFakeTicks;
}

class Assessment : public ::testing::Test {
  protected:
    // h is built from the word folder's root, which works because words is declared before h.
    Assessment() : h(words.root()) {}

    void SetUp() override {
        // A fixed seed fixes the order in which words are asked, which the tests that expect a
        // shuffled order or a stable set of missed words depend on.
        std::srand(20240601);
        gFakeTicks = 5000;
        // From here the scene's clock reads gFakeTicks, so time moves only when a test adds to it.
        setTickSourceForTesting(fakeTicks);
        gSettings.setPathsForTesting(words.data().c_str(), "");
        h.startScenes();
    }
    void TearDown() override {
        // Signs out whoever is still signed in, so no player state runs into the next test.
        currentPlayer.close();
        // Clears the busy pause that the locking test replaces.
        FileSpec::setBusyPauseForTesting(nullptr);
        gSettings.setPathsForTesting("", "");
        setTickSourceForTesting(nullptr);
    }

    AssessmentScene* scene() { return dynamic_cast<AssessmentScene*>(gSceneManager.current()); }

    // Signs `name` in with the list chosen (or `next` set) and starts the assessment as the map
    // would.
    void startTest(int32_t chosenList, const char* name = "Anna", TestWords* next = nullptr) {
        currentPlayer.open(name);
        currentPlayer.setChosenList(chosenList);
        if (next)
            setNextTest(*next);
        gSceneManager.endScene();
        gSceneManager.switchTo(AssessmentSceneId);
        ASSERT_NE(scene(), nullptr);
        ASSERT_EQ(scene()->state(), AssessmentScene::AwaitStart);
        ASSERT_EQ(gStage.oneShotInterval(), AssessmentScene::kStartDelayMs);
        // Delivering the one-shot stands in for the timer firing; the following frame moves the
        // scene on.
        ASSERT_TRUE(dispatch::deliverOneShot());
        h.tick(); // the test begins: a second of empty picture
        ASSERT_EQ(scene()->state(), AssessmentScene::AwaitWord);
        ASSERT_EQ(gStage.oneShotInterval(), AssessmentScene::kWordPauseMs);
    }
    // The pause runs out and the next word is shown and said; answers the word.
    std::string askNext() {
        EXPECT_TRUE(dispatch::deliverOneShot());
        h.tick();
        return scene()->word().text();
    }
    // The spoken word ends; the answer opens at the next frame.
    void sayIt() {
        // 100 ms of media time runs past the end of each 40 ms tone; draining handles the end
        // notice, and the tick opens the answer.
        h.advanceMedia(100);
        h.drain();
        h.tick();
    }
    void type(const std::string& text) {
        for (char c : text)
            dispatch::deliverKey(uint8_t(c));
    }
    // Asks the next word and answers it with what `typed` makes of it; gives back the word.
    template <class Typed> std::string answerNext(Typed typed) {
        // `typed` turns the asked word into what is typed, and Return then submits it.
        std::string word = askNext();
        sayIt();
        EXPECT_EQ(scene()->state(), AssessmentScene::Answering);
        type(typed(word));
        dispatch::deliverKey(kReturn);
        return word;
    }
    std::string answerNext(bool right) {
        // A wrong answer is the word with an x added.
        return answerNext([right](const std::string& w) { return right ? w : w + "x"; });
    }
    // The last pause runs out, the test ends and the result shows.
    void finish() {
        // The last pause ends the test (Finish), and one more frame shows the result (Finished).
        ASSERT_TRUE(dispatch::deliverOneShot());
        h.tick();
        ASSERT_EQ(scene()->state(), AssessmentScene::Finish);
        h.tick();
        ASSERT_EQ(scene()->state(), AssessmentScene::Finished);
    }
    void pressStop() { press(kStopX, kStopY); }
    void pressNext() { press(kNextX, kNextY); }
    void press(int32_t x, int32_t y) {
        dispatch::deliverMouseDown(x, y);
        dispatch::deliverMouseUp(x, y);
        // Drained so the notices the click posts are handled before the test looks again.
        h.drain();
    }
    // Stop handed over to the scene the map's id makes (none where this build has no map).
    static bool backAtTheMap() {
        const BaseScene* now = gSceneManager.current();
        // A fresh scene of the map's kind, built only to compare types and freed at once.
        const std::unique_ptr<BaseScene> map(createScene(MainSceneId));
        if (!map)
            return now == nullptr;
        return now && typeid(*now) == typeid(*map);
    }
    std::vector<TestResult> storedResults(const char* name = "Anna") {
        FileSpec file;
        file.setFromPath(words.data().c_str());
        // Without a player file there are no results, as for a child who never finished a test.
        if (!file.child(fileNameFor(name).text()))
            return {};
        Player stored;
        stored.load(file);
        return stored.results();
    }
    std::vector<Answer> storedAnswers(const char* name = "Anna") {
        FileSpec file;
        file.setFromPath(words.data().c_str());
        // The answers file's name is derived from the player file's name.
        file.child(answersFileNameFor(fileNameFor(name).text()).text());
        std::vector<Answer> answers;
        readAnswers(file, answers);
        return answers;
    }
    // Whether any pixel of the stage rectangle differs from what it was in `before`.
    static bool changed(const platform::Pixmap& before, int32_t x, int32_t y, int32_t w,
                        int32_t h) {
        const platform::Pixmap& now = gStage.spriteWorld()->composed();
        for (int32_t row = y; row < y + h; ++row)
            for (int32_t col = x; col < x + w; ++col)
                if (now.pixel(col, row) != before.pixel(col, row))
                    return true;
        return false;
    }
    static uint32_t pictureColour(const AssessmentScene& s) {
        // The pixel at (60, 60), the middle of the 120-pixel picture, decides the colour.
        return platform::rgbOf(s.picture().imageWorld()->pixel(60, 60));
    }

    WordFolder words;
    SceneHarness h;
};

} // namespace

TEST_F(Assessment, WaitsThenAsksEachWordWithPictureAndSoundBeforeTypingOpens) {
    words.addList(0);
    startTest(0);
    AssessmentScene& s = *scene();
    EXPECT_EQ(s.picture().x(), 340);
    EXPECT_EQ(s.picture().y(), 140);
    EXPECT_EQ(s.picture().width(), 120);
    EXPECT_EQ(s.picture().height(), 120);
    EXPECT_EQ(s.picture().layer(), 2);
    EXPECT_EQ(s.answerField().x(), 312);
    EXPECT_EQ(s.answerField().y(), 300);
    EXPECT_EQ(s.answerField().width(), 180);
    EXPECT_EQ(s.answerField().height(), gSceneManager.largeFont().height());
    EXPECT_EQ(s.answerField().alignment(), TextSprite::Centered);
    EXPECT_FALSE(s.answerField().isEnabled());

    // Frames during the pause change nothing.
    h.tick(30);
    EXPECT_EQ(s.state(), AssessmentScene::AwaitWord);
    EXPECT_EQ(pictureColour(s), 0xFFFFFFu);

    const std::string word = askNext();
    EXPECT_EQ(s.state(), AssessmentScene::Saying);
    EXPECT_EQ(pictureColour(s), kWordColour);
    EXPECT_FALSE(s.answerField().isEnabled());
    h.tick(10);
    EXPECT_EQ(s.state(), AssessmentScene::Saying) << "typing waits for the end of the word";

    EXPECT_FALSE(s.interfaceBar().helpButton().isEnabled());
    sayIt();
    EXPECT_EQ(s.state(), AssessmentScene::Answering);
    EXPECT_TRUE(s.answerField().isEnabled());
    EXPECT_TRUE(s.interfaceBar().helpButton().isEnabled());
    // The idle count is watched from the moment typing opens.
    EXPECT_GE(s.interfaceBar().idleTicks(), 0) << "Help watched while the child types";
    type(word);
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(s.state(), AssessmentScene::AwaitWord);
    EXPECT_EQ(s.correct(), 1);
    EXPECT_EQ(s.attempted(), 1);
    EXPECT_EQ(s.answerField().length(), 0);
    EXPECT_EQ(pictureColour(s), 0xFFFFFFu) << "a second of empty picture between words";
    EXPECT_EQ(gStage.oneShotInterval(), AssessmentScene::kWordPauseMs);
    EXPECT_TRUE(h.alerts().boxes().empty());
}

// ---- Every word of the list once, and the percentage

struct ListCase {
    int32_t chosenList;
    int32_t right;
    const char* score;
};

// Named for people in test output (gtest would print the bytes, a pointer among them).
void PrintTo(const ListCase& c, std::ostream* out) {
    *out << "list " << c.chosenList << ", " << c.right << " right";
}

class AssessmentLists : public Assessment, public ::testing::WithParamInterface<ListCase> {};

TEST_P(AssessmentLists, AsksEveryWordOnceAndShowsTheRoundedPercentage) {
    const ListCase c = GetParam();
    words.addList(c.chosenList);
    startTest(c.chosenList);
    const std::vector<std::string> list = wordsOf(c.chosenList);
    std::vector<std::string> asked;
    // The first c.right words are answered right and the rest wrong, so correct() must equal
    // c.right.
    for (size_t i = 0; i < list.size(); ++i)
        asked.push_back(answerNext(int32_t(i) < c.right));
    finish();

    EXPECT_EQ(sorted(asked), sorted(list)) << "each entry asked once, a repeated word twice";
    // An order equal to the list's would mean no shuffle; the fixed seed keeps this result stable.
    EXPECT_NE(asked, list) << "in random order";
    EXPECT_EQ(scene()->correct(), c.right);
    EXPECT_EQ(scene()->attempted(), int32_t(list.size()));
    EXPECT_STREQ(scene()->completeText().text().text(), "Test Complete");
    EXPECT_STREQ(scene()->scoreText().text().text(), c.score);
    EXPECT_EQ(scene()->resultPanel().x(), 218);
    EXPECT_EQ(scene()->resultPanel().y(), 124);
    EXPECT_EQ(scene()->resultPanel().width(), 360);
    EXPECT_EQ(scene()->resultPanel().height(), 168);
    EXPECT_FALSE(scene()->answerField().isEnabled());
    EXPECT_TRUE(h.alerts().boxes().empty());
}

// For example, lesson 1 (list 0) has 10 words, so 7 right is 70%; list 5's ten words, cone twice
// among them, all right give 100%.
INSTANTIATE_TEST_SUITE_P(Lists, AssessmentLists,
                         ::testing::Values(ListCase{0, 7, "70% correct."},
                                           ListCase{19, 1, "8% correct."},
                                           ListCase{kPreTestList, 11, "50% correct."},
                                           ListCase{kPostTestList, 5, "23% correct."},
                                           ListCase{5, 10, "100% correct."}),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             // Names the instances PreTest, PostTest or LessonN, with N counted
                             // from 1, so list 0 is Lesson1.
                             const int32_t list = info.param.chosenList;
                             return list == kPreTestList    ? std::string("PreTest")
                                    : list == kPostTestList ? std::string("PostTest")
                                                            : "Lesson" + std::to_string(list + 1);
                         });

TEST_F(Assessment, LessonSixAsksConeTwice) {
    words.addList(5);
    startTest(5);
    // List 5 holds cone twice, and each entry is asked as a word of its own.
    int32_t cones = 0;
    for (int i = 0; i < 10; ++i)
        cones += answerNext(true) == "cone";
    EXPECT_EQ(cones, 2);
    // Nothing is left after the ten answers, and the finish still counts ten attempts.
    EXPECT_EQ(scene()->wordsLeft(), 0);
    finish();
    EXPECT_EQ(scene()->attempted(), 10);
}

// ---- Judging

TEST_F(Assessment, TheWholeAnswerIsJudgedWithoutRegardToCase) {
    struct Answer {
        const char* example; // what the child types for "cake"
        std::string (*typed)(const std::string& word);
        bool right;
    };
    static const Answer answers[] = {
        {"Cake",
         [](const std::string& w) {
             return std::string(1, char(std::toupper(w[0]))) + w.substr(1);
         },
         true},
        {"CAKE",
         [](const std::string& w) {
             std::string upper = w;
             for (char& c : upper)
                 c = char(std::toupper(c));
             return upper;
         },
         true},
        {"cakes", [](const std::string& w) { return w + "s"; }, false},
        {"cak", [](const std::string& w) { return w.substr(0, w.size() - 1); }, false},
        {" cake", [](const std::string& w) { return " " + w; }, false},
        {"cake ", [](const std::string& w) { return w + " "; }, false},
        {"", [](const std::string&) { return std::string(); }, false},
    };
    words.addList(0);
    startTest(0);
    int32_t right = 0, given = 0;
    // Each answer goes to the next word asked, its typed form made from that word; only the two
    // that differ by case alone count as right.
    for (const Answer& a : answers) {
        answerNext(a.typed);
        right += a.right;
        ++given;
        EXPECT_EQ(scene()->correct(), right) << a.example;
        EXPECT_EQ(scene()->attempted(), given) << a.example;
    }
}

TEST_F(Assessment, ReturnWhileTheWordIsSaidDoesNothing) {
    words.addList(0);
    startTest(0);
    const std::string word = askNext();
    // Typing and Return before the word ends are dropped, because the field is not yet open.
    type("zz");
    dispatch::deliverKey(kReturn);
    h.drain();
    EXPECT_EQ(scene()->state(), AssessmentScene::Saying);
    EXPECT_EQ(scene()->attempted(), 0);
    EXPECT_EQ(scene()->answerField().length(), 0) << "no typing before the word was said";

    sayIt();
    type(word);
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(scene()->correct(), 1);
    EXPECT_EQ(scene()->attempted(), 1);
}

TEST_F(Assessment, ClickingThePictureSaysTheWordAgainAndKeepsTheTypedText) {
    words.addList(0);
    startTest(0);
    const std::string word = askNext();
    sayIt();
    type(word.substr(0, 2));

    // A click elsewhere changes nothing.
    dispatch::deliverMouseDown(100, 500);
    dispatch::deliverMouseUp(100, 500);
    EXPECT_EQ(scene()->state(), AssessmentScene::Answering);

    // A click on the picture's middle says the word again and closes the field until the word
    // ends, keeping what was typed.
    dispatch::deliverMouseDown(kPictureCentreX, kPictureCentreY);
    dispatch::deliverMouseUp(kPictureCentreX, kPictureCentreY);
    EXPECT_EQ(scene()->state(), AssessmentScene::Saying);
    EXPECT_FALSE(scene()->answerField().isEnabled());
    // While the word is said again, neither keys nor Return reach the field.
    type("qq");
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(scene()->answerField().text().text(), word.substr(0, 2));
    EXPECT_EQ(scene()->attempted(), 0);

    sayIt(); // said again, to its end
    EXPECT_EQ(scene()->state(), AssessmentScene::Answering);
    EXPECT_EQ(scene()->answerField().text().text(), word.substr(0, 2));
    type(word.substr(2));
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(scene()->correct(), 1);
}

// ---- Missing media never holds the test

TEST_F(Assessment, AWordWithoutSoundOpensTheAnswerAtOnceWithoutPictureShowsTheEmptyArea) {
    // cake loses its sound and pin its picture; both are still asked and judged like the rest.
    words.addList(0);
    words.remove("cake", ".wav");
    words.remove("pin", ".gif");
    startTest(0);
    std::set<std::string> seen;
    for (int i = 0; i < 10; ++i) {
        const std::string word = askNext();
        seen.insert(word);
        if (word == "cake") {
            // Without a sound, the scene goes straight to OpenAnswer and the next frame opens the
            // field.
            EXPECT_EQ(scene()->state(), AssessmentScene::OpenAnswer);
            EXPECT_EQ(pictureColour(*scene()), kWordColour);
            h.tick();
            ASSERT_EQ(scene()->state(), AssessmentScene::Answering);
            // Asking again is just as quick.
            dispatch::deliverMouseDown(kPictureCentreX, kPictureCentreY);
            dispatch::deliverMouseUp(kPictureCentreX, kPictureCentreY);
            h.tick();
            ASSERT_EQ(scene()->state(), AssessmentScene::Answering);
        } else {
            EXPECT_EQ(scene()->state(), AssessmentScene::Saying) << word;
            // pin has no picture, so the area stays white while the word is said.
            EXPECT_EQ(pictureColour(*scene()), word == "pin" ? 0xFFFFFFu : kWordColour) << word;
            sayIt();
        }
        type(word);
        dispatch::deliverKey(kReturn);
    }
    finish();
    EXPECT_EQ(seen.count("cake") + seen.count("pin"), 2u);
    EXPECT_EQ(scene()->correct(), 10);
    EXPECT_STREQ(scene()->scoreText().text().text(), "100% correct.");
    std::vector<std::string> texts;
    for (const RecordedBox& box : h.alerts().boxes())
        texts.push_back(box.caption + ": " + box.text);
    // One warning for each word, compared sorted because the words come up in any order.
    EXPECT_EQ(sorted(texts),
              sorted({"Warning: Word 'cake' missing audio", "Warning: Word 'pin' missing image"}));
}

// ---- Typing

TEST_F(Assessment, EachKeyShowsOnTheStageWithoutWaitingForAFrame) {
    words.addList(0);
    startTest(0);
    askNext();
    sayIt();
    // Rendered first, so `before` shows the stage as it was before the key.
    gStage.render();
    const platform::Pixmap before = gStage.spriteWorld()->composed();
    // No tick follows the key, so any change must come from handling the key itself.
    dispatch::deliverKey('m');
    EXPECT_TRUE(changed(before, 312, 300, 180, scene()->answerField().height()));
    EXPECT_TRUE(gSceneManager.keyClick().isPlaying());
    const platform::Pixmap typed = gStage.spriteWorld()->composed();
    dispatch::deliverKey(kBackspace);
    EXPECT_TRUE(changed(typed, 312, 300, 180, scene()->answerField().height()));
    EXPECT_EQ(scene()->answerField().length(), 0);
}

TEST_F(Assessment, AnAnswerNeverRunsPastTheFieldsEdge) {
    words.addList(0);
    startTest(0);
    askNext();
    sayIt();
    const CharacterSet& font = gSceneManager.largeFont();
    const TextSprite& field = scene()->answerField();
    // The width a text needs in the field: its glyphs plus three spacings. The checks below
    // require that the field takes a letter only while this fits within its width.
    auto laidOut = [&](const String& text) { return font.textWidth(text) + 3 * font.spacing(); };

    // Forty wide letters overflow the field, which keeps as many as fit: more than 3 and fewer
    // than 40.
    type(std::string(40, 'W'));
    const int32_t full = field.length();
    ASSERT_GT(full, 3);
    ASSERT_LT(full, 40);
    EXPECT_LE(laidOut(field.text()), field.width());
    String longer = field.text();
    longer.append('W');
    EXPECT_GT(laidOut(longer), field.width());

    // A refused key makes no click.
    h.advanceMedia(1000);
    // Media time has run on, so the click of the last accepted key is over before the refused key
    // comes.
    ASSERT_FALSE(gSceneManager.keyClick().isPlaying());
    dispatch::deliverKey('W');
    EXPECT_EQ(field.length(), full);
    EXPECT_FALSE(gSceneManager.keyClick().isPlaying());

    // A narrow letter may replace a wide one; a wide one may not go back in beside it.
    dispatch::deliverKey(kLeft, /*shift=*/true);
    // Shift with Left marks the last letter, so the narrow i replaces the wide W at the same
    // length.
    dispatch::deliverKey('i');
    EXPECT_EQ(field.length(), full);
    EXPECT_EQ(field.text().charAt(full - 1), 'i');
    dispatch::deliverKey(kBackspace);
    dispatch::deliverKey('W');
    EXPECT_EQ(field.length(), full);
    EXPECT_LE(laidOut(field.text()), field.width());
}

// ---- Recording the result

TEST_F(Assessment, TheResultIsWrittenWhenShownAndStopAddsNothingMore) {
    words.addList(3);
    startTest(3);
    // Packed times taken before and after bound the stored finishing time.
    const uint32_t before = nowPacked();
    for (int i = 0; i < 10; ++i) {
        // Each word waits 1250 fake ms before it is asked; with the final 250 the elapsed time is
        // 10 × 1250 + 250 = 12750 ms.
        gFakeTicks += 1250;
        answerNext(i % 2 == 0);
    }
    gFakeTicks += 250;
    finish();
    const uint32_t after = nowPacked();

    const std::vector<TestResult> stored = storedResults();
    ASSERT_EQ(stored.size(), 1u) << "on file before Stop";
    EXPECT_EQ(stored[0].activity, ActivityCode::TEST);
    EXPECT_GE(stored[0].finishedAt, before);
    EXPECT_LE(stored[0].finishedAt, after);
    EXPECT_EQ(stored[0].list, 3);
    EXPECT_EQ(stored[0].correct, 5);
    EXPECT_EQ(stored[0].attempted, 10);
    EXPECT_EQ(stored[0].elapsedMs, 10 * 1250 + 250);
    // Already written when the result showed, so nothing is left to save.
    EXPECT_FALSE(currentPlayer.isDirty());

    pressStop();
    EXPECT_TRUE(backAtTheMap());
    EXPECT_FALSE(currentPlayer.isSignedIn());
    EXPECT_EQ(storedResults().size(), 1u);
    EXPECT_TRUE(h.alerts().boxes().empty());
}

// Whether a stage rectangle holds dark ink (text), not only scenery.
static bool inkIn(const platform::Pixmap& stage, int32_t x, int32_t y, int32_t w, int32_t h) {
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t col = x; col < x + w; ++col) {
            const uint32_t c = platform::rgbOf(stage.pixel(col, row));
            // Dark means the three channels sum to under 250: black sums to 0 and white to 765.
            if ((c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF) < 250)
                return true;
        }
    return false;
}

// Once the result shows, the picture card, the answer field and the typing hints go, and what
// to do next is said inside the result panel, under the percentage.
TEST_F(Assessment, TheResultCalmsTheScreenAndSaysWhatIsNextInsideThePanel) {
    words.addList(0);
    startTest(0);
    // Only the fifth word is wrong, leaving one missed word so that Next is enabled.
    for (int i = 0; i < 10; ++i)
        answerNext(i != 4);
    gStage.render();
    const platform::Pixmap before = gStage.spriteWorld()->composed();
    EXPECT_EQ(scene()->nextStepText().text().length(), 0);
    finish();
    gStage.render();
    const platform::Pixmap& after = gStage.spriteWorld()->composed();
    const AssessmentScene& s = *scene();
    EXPECT_STREQ(s.nextStepText().text().text(), "Press Stop to finish.");
    EXPECT_STREQ(s.review().hintText().text().text(), "Press Next to see the words to learn.");
    for (const TextSprite* text : {&s.review().hintText(), &s.nextStepText()}) {
        EXPECT_GE(text->y(), s.scoreText().y() + s.scoreText().height());
        EXPECT_LE(text->y() + text->height(), s.resultPanel().y() + s.resultPanel().height());
    }
    EXPECT_FALSE(s.answerField().isVisible());
    EXPECT_TRUE(inkIn(before, 300, 360, 200, 80)) << "the typing hints";
    EXPECT_FALSE(inkIn(after, 300, 360, 200, 80)) << "only scenery below the panel";
    EXPECT_TRUE(s.interfaceBar().nextButton().isEnabled());
}

// Each Next shows the following missed word: its picture, the word said again, what was typed
// and the right spelling with the differing letters marked; after the last, Next asks for the
// retest.
TEST_F(Assessment, NextShowsEachMissedWordWithItsRightSpelling) {
    words.addList(0);
    startTest(0);
    std::vector<std::pair<std::string, std::string>> missed; // the word and what was typed
    for (int i = 0; i < 10; ++i) {
        std::string typed;
        const std::string word = answerNext([&](const std::string& w) {
            // Words 2, 6 and 10 (i = 1, 5, 9) lose their first letter: three missed words, each
            // differing at its first letter.
            typed = i % 4 == 1 ? w.substr(1) : w; // the first letter left out
            return typed;
        });
        if (typed != word)
            missed.push_back({word, typed});
    }
    finish();
    ASSERT_EQ(missed.size(), 3u);

    const CharacterSet& large = gSceneManager.largeFont();
    for (size_t k = 0; k < missed.size(); ++k) {
        pressNext();
        const MissedWordsScene& review = scene()->review();
        // shown() counts from 0, and missed words come in the order they were asked.
        ASSERT_EQ(review.shown(), int32_t(k));
        EXPECT_EQ(review.missed()[k].word, missed[k].first);
        EXPECT_EQ(platform::rgbOf(review.picture().imageWorld()->pixel(60, 60)), kWordColour);
        EXPECT_STREQ(scene()->wordList().word().text(), missed[k].first.c_str());
        EXPECT_TRUE(scene()->wordList().voice().isPlaying()) << "the word is said again";
        // The right spelling's first letter is marked (underlined), its second is not; nothing
        // of what was typed is.
        const SpellingCard& right = review.rightCard();
        // The letters are centred in the card's height, and the underline lies 2 pixels below the
        // bottom of the font's height.
        const int32_t underline =
            (right.sprite().height() - large.height()) / 2 + large.height() + 2;
        // A letter counts as underlined when the pixel below its middle is not white.
        auto underlined = [&](const SpellingCard& card, size_t i) {
            return platform::rgbOf(card.sprite().imageWorld()->pixel(
                       card.letterX(i) + card.letterWidth(i) / 2, underline)) != 0xFFFFFFu;
        };
        EXPECT_TRUE(underlined(right, 0));
        EXPECT_FALSE(underlined(right, 1));
        for (size_t i = 0; i < missed[k].second.size(); ++i)
            EXPECT_FALSE(underlined(review.typedCard(), i)) << missed[k].second;
        String counter;
        counter.format("Word %d of 3", int32_t(k) + 1);
        EXPECT_STREQ(review.counterText().text().text(), counter.text());
        EXPECT_STREQ(review.hintText().text().text(), k < 2
                                                          ? "Press Next for the next word."
                                                          : "Press Next to try these words again.");
        EXPECT_TRUE(scene()->interfaceBar().replayButton().isEnabled());
    }
    // Next after the last word: a retest of the three, the child still signed in.
    pressNext();
    ASSERT_NE(scene(), nullptr);
    ASSERT_EQ(scene()->state(), AssessmentScene::AwaitStart) << "a new assessment";
    EXPECT_TRUE(currentPlayer.isSignedIn());
    EXPECT_EQ(scene()->test().kind, TestKind::Retest);
    EXPECT_EQ(scene()->test().listName, "Lesson 1");
    std::vector<std::string> retested;
    for (const TestWord& word : scene()->test().words)
        retested.push_back(word.word);
    EXPECT_EQ(retested,
              (std::vector<std::string>{missed[0].first, missed[1].first, missed[2].first}));
    // The retest starts like any test: its start pause fires, and the next frame begins it.
    ASSERT_TRUE(dispatch::deliverOneShot());
    h.tick();
    for (int i = 0; i < 3; ++i)
        answerNext(true);
    finish();
    EXPECT_TRUE(scene()->review().isCelebrating());

    // Kept as a retest beside the player file, whose results hold only the lesson's test.
    EXPECT_EQ(storedResults().size(), 1u);
    // Still only the lesson test's 10 answers; the retest's answers went into its kept test.
    EXPECT_EQ(storedAnswers().size(), 10u);
    Player anna;
    ASSERT_TRUE(anna.openForReading("Anna"));
    const std::vector<KeptTest> kept = anna.keptTests();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, KeptKind::Retest);
    EXPECT_EQ(kept[0].listKey, "0");
    EXPECT_EQ(kept[0].correct, 3);
    EXPECT_EQ(kept[0].attempted, 3);
}

TEST_F(Assessment, APerfectTestCelebratesOnceAndOffersNoWords) {
    words.addList(0);
    startTest(0);
    for (int i = 0; i < 10; ++i)
        answerNext(true);
    const int32_t ring = gSceneManager.ringIndex();
    finish();
    const MissedWordsScene& review = scene()->review();
    EXPECT_TRUE(review.isCelebrating());
    // Two ring slots are taken in turn, for the chime and then the fanfare; the index wraps at
    // kRingSize.
    EXPECT_EQ(gSceneManager.ringIndex(), (ring + 2) % SceneManager::kRingSize)
        << "the chime, then the fanfare";
    EXPECT_STREQ(review.hintText().text().text(), "Every word right. Well done!");
    EXPECT_STREQ(review.stopText().text().text(), "Press Stop to finish.");
    EXPECT_FALSE(scene()->interfaceBar().nextButton().isEnabled());
    EXPECT_TRUE(review.stars().isVisible());
    EXPECT_EQ(scene()->quietFrames(), 0) << "the stars move every frame";

    const int32_t frames = review.stars().frames().count();
    ASSERT_GT(frames, 1);
    std::set<int32_t> shown;
    // One full cycle of star frames, each held for kStarTicksPerFrame ticks, so every frame must
    // show at least once.
    for (int32_t i = 0; i < frames * MissedWordsScene::kStarTicksPerFrame; ++i) {
        h.tick();
        shown.insert(review.stars().frame());
    }
    EXPECT_EQ(int32_t(shown.size()), frames) << "every frame of the stars shows";
    // Another full cycle and one more tick end the celebration.
    h.tick(frames * MissedWordsScene::kStarTicksPerFrame + 1);
    EXPECT_FALSE(review.isCelebrating());
    EXPECT_FALSE(review.stars().isVisible());
    EXPECT_GT(scene()->quietFrames(), 0);
    pressNext();
    // -1 means no missed word is shown.
    EXPECT_EQ(review.shown(), -1) << "nothing to show";
}

// Stop leaves nothing sounding, the fanfare of a perfect test included.
TEST_F(Assessment, StopCutsTheCelebrationShort) {
    words.addList(0);
    startTest(0);
    for (int i = 0; i < 10; ++i)
        answerNext(true);
    finish();
    // The fanfare took the slot before the current index; adding kRingSize before the modulo keeps
    // the result in range when the index is 0.
    const int32_t fanfare =
        (gSceneManager.ringIndex() + SceneManager::kRingSize - 1) % SceneManager::kRingSize;
    ASSERT_TRUE(gSceneManager.ringSlot(fanfare).isLoaded());
    pressStop();
    EXPECT_FALSE(gSceneManager.ringSlot(fanfare).isLoaded());
}

TEST_F(Assessment, EveryAnswerIsKeptExactlyAsTypedWhenTheResultShows) {
    // What the child makes of each word, in the order asked.
    std::string (*const typings[])(const std::string&) = {
        [](const std::string& w) { return w; },
        [](const std::string& w) { return " " + w; },
        [](const std::string& w) { return w + "  "; },
        [](const std::string&) { return std::string(); },
        [](const std::string& w) { return w.substr(1); },
        [](const std::string& w) {
            std::string upper = w;
            for (char& c : upper)
                c = char(std::toupper(c));
            return upper;
        },
        [](const std::string& w) { return w + "\"q"; },
        [](const std::string& w) { return w; },
        [](const std::string& w) { return w + "s"; },
        [](const std::string& w) { return w; },
    };
    words.addList(0);
    startTest(0);
    std::vector<Answer> given;
    for (auto typing : typings) {
        const std::string word = askNext();
        sayIt();
        const std::string typed = typing(word);
        type(typed);
        dispatch::deliverKey(kReturn);
        std::string upper = word;
        for (char& c : upper)
            c = char(std::toupper(c));
        // Right means typed exactly or all in capitals. Of the ten typings, the three plain ones
        // and the capitals count, matching correct() of 4 below.
        given.push_back({0, 0, word, typed, typed == word || typed == upper});
    }
    EXPECT_FALSE(fs::exists(fs::path(words.data()) / "Anna.answers")) << "kept only at the end";
    finish();

    const std::vector<TestResult> results = storedResults();
    ASSERT_EQ(results.size(), 1u);
    // finishedAt is known only once the result is written, so it is taken from the stored result.
    for (Answer& answer : given)
        answer.finishedAt = results[0].finishedAt;
    EXPECT_EQ(storedAnswers(), given);
    EXPECT_EQ(results[0].correct, 4);
    EXPECT_EQ(fs::file_size(fs::path(words.data()) / "Anna.vtp"), 72u)
        << "the player file keeps its layout";

    pressStop();
    EXPECT_EQ(storedAnswers(), given) << "Stop adds nothing more";
    EXPECT_TRUE(h.alerts().boxes().empty());
}

TEST_F(Assessment, AResultThatCannotBeWrittenIsSaidAndWrittenWithTheNextSave) {
    words.addList(0);
    startTest(0);
    for (int i = 0; i < 10; ++i)
        answerNext(i < 6);
    // Another computer is reading the player file (a report, say) while the result is written,
    // for longer than a save waits.
    const std::string file = (fs::path(words.data()) / "Anna.vtp").string();
    // A shared flock on another open description of the file conflicts with the save's lock, even
    // within this one process.
    const int reader = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    // An empty busy pause removes the wait between the save's tries, so the save gives up without
    // delay.
    FileSpec::setBusyPauseForTesting([] {});
    finish();
    ASSERT_EQ(h.alerts().boxes().size(), 1u);
    EXPECT_EQ(h.alerts().boxes()[0].caption, "Warning");
    EXPECT_NE(h.alerts().boxes()[0].text.find("\"Anna\""), std::string::npos)
        << h.alerts().boxes()[0].text;
    EXPECT_STREQ(scene()->scoreText().text().text(), "60% correct.");
    ASSERT_EQ(currentPlayer.results().size(), 1u) << "kept in memory";

    // The reader is done: signing out writes the result.
    ::close(reader);
    // With the reader's descriptor closed its lock is gone, and signing out writes the result kept
    // in memory.
    pressStop();
    EXPECT_TRUE(backAtTheMap());
    const std::vector<TestResult> stored = storedResults();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].correct, 6);
    EXPECT_EQ(h.alerts().boxes().size(), 1u);
}

TEST_F(Assessment, StopBeforeTheEndAddsNothing) {
    words.addList(0);
    startTest(0);
    answerNext(true);
    answerNext(true);
    // The third word is asked but not answered, so the test has not ended.
    askNext();
    pressStop();
    EXPECT_TRUE(backAtTheMap());
    EXPECT_FALSE(currentPlayer.isSignedIn());
    EXPECT_TRUE(storedResults().empty());
    EXPECT_FALSE(fs::exists(fs::path(words.data()) / "Anna.answers"));

    // The child's next test adds exactly one result, and only its own answers.
    startTest(0);
    for (int i = 0; i < 10; ++i)
        answerNext(true);
    finish();
    pressStop();
    ASSERT_EQ(storedResults().size(), 1u);
    EXPECT_EQ(storedResults()[0].correct, 10);
    EXPECT_EQ(storedAnswers().size(), 10u);
}

TEST_F(Assessment, StopJustAsTheTestEndsStillRecordsItOnce) {
    words.addList(0);
    startTest(0);
    for (int i = 0; i < 10; ++i)
        answerNext(i < 3);
    ASSERT_TRUE(dispatch::deliverOneShot());
    h.tick();
    ASSERT_EQ(scene()->state(), AssessmentScene::Finish) << "ended, the result not yet shown";
    // Stop after the test has ended but before the result shows must still record it once.
    pressStop();
    EXPECT_TRUE(backAtTheMap());
    const std::vector<TestResult> stored = storedResults();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].correct, 3);
    EXPECT_EQ(stored[0].attempted, 10);
}

TEST_F(Assessment, TheTeachersResultIsKeptInMemoryOnly) {
    words.addList(12);
    // A player named teacher keeps results and answers in memory only.
    startTest(12, "teacher");
    for (int i = 0; i < 10; ++i)
        answerNext(i < 4);
    finish();
    ASSERT_EQ(currentPlayer.results().size(), 1u);
    EXPECT_EQ(currentPlayer.results()[0].correct, 4);
    EXPECT_EQ(currentPlayer.results()[0].list, 12);
    ASSERT_EQ(currentPlayer.answers().size(), 10u);
    EXPECT_EQ(currentPlayer.answers()[0].finishedAt, currentPlayer.results()[0].finishedAt);
    // The data folder stays empty throughout, even after signing out.
    EXPECT_TRUE(fs::is_empty(words.data())) << "no file for the teacher";
    pressStop();
    EXPECT_TRUE(backAtTheMap());
    EXPECT_FALSE(currentPlayer.isSignedIn());
    EXPECT_TRUE(fs::is_empty(words.data()));
    EXPECT_TRUE(h.alerts().boxes().empty());
}

// ---- Tests on a teacher's list and retests

namespace {

constexpr uint32_t kBlue = 0x2244CC;

// A French list: a word with its own picture and voice, one without a picture, one without a
// voice.
TeacherList frenchList() {
    const std::vector<uint8_t> picture =
        fixtures::png(120, 120, std::vector<uint32_t>(120 * 120, kBlue));
    const std::vector<uint8_t> tone = fixtures::toneWav(40);
    TeacherList list;
    list.key = "l7";
    list.name = "Semaine 3: les f\xEAtes";
    list.language = "fr";
    // In ListWord's field order as these cases use it: word, sentence, picture, word sound,
    // sentence sound.
    list.words = {{"\xE9t\xE9", "", std::string(picture.begin(), picture.end()),
                   std::string(tone.begin(), tone.end()), ""},
                  {"No\xEBl", "", "", std::string(tone.begin(), tone.end()), ""},
                  {"chat", "", std::string(picture.begin(), picture.end()), "", ""}};
    return list;
}

} // namespace

TEST_F(Assessment, ATeachersWordsShowTheirOwnPictureAndVoiceAndTheirLettersAreJudgedExactly) {
    // Handed to the scene through setNextTest, in place of the chosen built-in list.
    TestWords test = teacherListTest(frenchList());
    startTest(0, "Anna", &test);
    struct Case {
        const char* word;
        bool ownPicture;   // the list's blue picture, or the neutral one
        bool said;         // the word's own voice is heard before typing opens
        const char* typed; // Latin-1
        bool right;
    };
    // Case is folded over the Latin-1 letters, accents are letters of their own.
    const Case cases[] = {{"\xE9t\xE9", true, true, "\xC9T\xC9", true},
                          {"No\xEBl", false, true, "Noel", false},
                          {"chat", true, false, "CHAT", true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string word = askNext();
        // Words come in random order, so each is matched to its case by its text.
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const Case& k) { return word == k.word; });
        ASSERT_NE(c, std::end(cases)) << word;
        EXPECT_EQ(pictureColour(*scene()) == kBlue, c->ownPicture) << word;
        if (c->said) {
            EXPECT_EQ(scene()->state(), AssessmentScene::Saying) << word;
            sayIt();
        } else {
            // Without a voice, the answer opens at the next frame.
            EXPECT_EQ(scene()->state(), AssessmentScene::OpenAnswer) << word;
            h.tick();
        }
        ASSERT_EQ(scene()->state(), AssessmentScene::Answering) << word;
        type(c->typed);
        EXPECT_STREQ(scene()->answerField().text().text(), c->typed) << "Latin-1 letters typed";
        dispatch::deliverKey(kReturn);
    }
    finish();
    // Two right: the first and third in capitals; the second lacks its accented letter.
    EXPECT_EQ(scene()->correct(), 2);
    EXPECT_EQ(scene()->attempted(), 3);
    EXPECT_TRUE(h.alerts().boxes().empty()) << "a teacher's word without media is no warning";
}

// A teacher's list and a retest go to the kept tests with every answer; the player file (and
// the answers file) stay as an earlier version reads them. A list deleted once the child has
// begun is finished all the same: the test holds the whole list.
TEST_F(Assessment, ATeachersListAndARetestAreKeptBesideAnUnchangedPlayerFile) {
    words.addList(0);
    FileSpec folder;
    folder.setFromPath(words.data().c_str());
    TeacherList saved = frenchList();
    // Cleared so the save gives the list a fresh key.
    saved.key.clear();
    ASSERT_EQ(saveTeacherList(folder, saved), ListSaved::Saved);
    TeacherList french;
    ASSERT_TRUE(loadTeacherList(folder, saved.key, french));
    struct Case {
        const char* what;
        TestWords test;
        KeptKind kind;
        std::string key;
        const char* name;
    } cases[] = {
        {"teacher's list", teacherListTest(french), KeptKind::TeacherList, saved.key,
         "Semaine 3: les f\xEAtes"},
        {"retest", retestOf(builtInTest(0), {"cake", "pin", "cake"}), KeptKind::Retest, "0",
         "Lesson 1"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening and closing creates the player file, whose bytes are kept to compare after the
        // test.
        currentPlayer.open("Anna");
        currentPlayer.close();
        const std::vector<uint8_t> vtp = fixtures::readBytes(words.data() + "/Anna.vtp");
        startTest(0, "Anna", &c.test);
        // The list leaves the folder once the test has begun, and the test goes on with the words
        // it already holds.
        ASSERT_TRUE(deleteTeacherList(folder, saved.key));
        const size_t count = c.test.words.size();
        std::vector<std::string> asked;
        // Only the first word asked is typed right and the rest as x, so exactly one counts as
        // correct.
        for (size_t i = 0; i < count; ++i)
            asked.push_back(answerNext(
                [&](const std::string& w) { return asked.empty() ? w : std::string("x"); }));
        // 700 ms more before the end, so the kept elapsed time is at least that.
        gFakeTicks += 700;
        finish();
        pressStop();

        EXPECT_EQ(fixtures::readBytes(words.data() + "/Anna.vtp"), vtp);
        EXPECT_TRUE(storedAnswers().empty());
        Player anna;
        ASSERT_TRUE(anna.openForReading("Anna"));
        const std::vector<KeptTest> kept = anna.keptTests();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].kind, c.kind);
        EXPECT_EQ(kept[0].listKey, c.key);
        EXPECT_EQ(kept[0].listName, c.name);
        EXPECT_EQ(kept[0].correct, 1);
        EXPECT_EQ(kept[0].attempted, int32_t(count));
        EXPECT_GE(kept[0].elapsedMs, 700u);
        ASSERT_EQ(kept[0].answers.size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(kept[0].answers[i].word, asked[i]);
            EXPECT_EQ(kept[0].answers[i].right, i == 0);
        }
        // Removing Anna lets the next case start with no kept tests.
        EXPECT_TRUE(anna.remove());
        anna.close();
    }
    EXPECT_TRUE(h.alerts().boxes().empty());
}

// ---- Time

TEST_F(Assessment, ThePauseBetweenWordsStartsAgainInFullAfterTheWindowWasInactive) {
    words.addList(0);
    startTest(0);
    answerNext(true);
    ASSERT_EQ(scene()->state(), AssessmentScene::AwaitWord);

    // Going inactive stops the one-shot, so frames alone cannot end the pause.
    dispatch::deliverActivate(false);
    EXPECT_FALSE(gStage.oneShotRunning());
    h.tick(100);
    EXPECT_EQ(scene()->state(), AssessmentScene::AwaitWord);

    // Coming back starts the whole pause again, not just what was left of it.
    dispatch::deliverActivate(true);
    EXPECT_TRUE(gStage.oneShotRunning());
    EXPECT_EQ(gStage.oneShotInterval(), AssessmentScene::kWordPauseMs);
    h.tick(5);
    EXPECT_EQ(scene()->state(), AssessmentScene::AwaitWord);
    askNext();
    EXPECT_EQ(scene()->state(), AssessmentScene::Saying);
}

// ---- Word, sentence, word

namespace {

// Length of the sentence tone given to every word of list 0.
constexpr int32_t kSentenceMs = 600;

void writeText(const fs::path& path, const std::string& text) {
    fixtures::writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}
// A point inside the Help button, given from its top-left corner.
constexpr int32_t kHelpX = 563 + 8, kHelpY = 3 + 8;

class AssessmentSentences : public Assessment {
  protected:
    void SetUp() override {
        Assessment::SetUp();
        // Every word of list 0 gets a kSentenceMs sentence tone before any test starts.
        words.addList(0, kSentenceMs);
    }
    const WordListScene& held() { return scene()->wordList(); }
    WordSaying::Step step() { return held().saying().step(); }
    // Asks the next word and says it to its first end: the answer is open, the sentence plays.
    std::string askAndSayOnce() {
        const std::string word = askNext();
        EXPECT_EQ(step(), WordSaying::Step::FirstWord);
        sayIt();
        EXPECT_EQ(scene()->state(), AssessmentScene::Answering);
        EXPECT_TRUE(scene()->answerField().isEnabled()) << "typing opens after the first word";
        return word;
    }
    bool anythingSaid() { return held().voice().isPlaying() || held().sentence().isPlaying(); }
    // Media time in small steps, as a playing sound sees it, without delivering anything.
    void play(int32_t ms) {
        // 20 ms steps, so a playing sound sees time pass as it would; nothing is delivered, so no
        // notice is handled.
        for (; ms > 0; ms -= 20)
            h.advanceMedia(20);
    }
};

} // namespace

TEST_F(AssessmentSentences, TheClassChoiceOrThisMachinesOverrideDecidesAtTheStartOfEachTest) {
    struct Case {
        const char* classFile; // null: none
        const char* override;  // null: no settings file
        bool sentences;
    };
    // Without a class file, sentences are said; otherwise the class file decides unless the
    // settings file overrides it with 0 or 1.
    const Case cases[] = {
        {nullptr, nullptr, true},
        {"VT Class 1\nSayInSentence=0\n", nullptr, false},
        {"VT Class 1\nSayInSentence=0\n", "1", true},
        {"VT Class 1\nSayInSentence=1\n", "0", false},
    };
    fixtures::ScratchFolder ini;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classFile ? c.classFile : "(no class file)") + " / " +
                     (c.override ? c.override : "(no override)"));
        fs::remove(fs::path(words.data()) / kClassSettingsFileName);
        if (c.classFile)
            writeText(fs::path(words.data()) / kClassSettingsFileName, c.classFile);
        // An empty SayInSentence value in the settings file means no override.
        writeText(ini.file("Vocky Tappit.ini"),
                  std::string("[general]\nSayInSentence=") + (c.override ? c.override : "") + "\n");
        gSettings.readFile(ini.file("Vocky Tappit.ini").c_str());
        startTest(0);
        askAndSayOnce();
        EXPECT_EQ(scene()->saysSentences(), c.sentences);
        EXPECT_EQ(step(), c.sentences ? WordSaying::Step::Sentence : WordSaying::Step::Idle);
        EXPECT_EQ(held().sentence().isPlaying(), c.sentences);
        if (c.sentences) {
            // The child types while the sentence goes on, then the word again.
            type("b");
            EXPECT_EQ(scene()->answerField().length(), 1);
            // Past the sentence's 600 ms, the word is said a second time.
            h.advanceMedia(kSentenceMs + 20);
            h.drain();
            EXPECT_EQ(step(), WordSaying::Step::SecondWord);
            EXPECT_TRUE(held().voice().isPlaying());
            h.advanceMedia(100);
            h.drain();
        }
        EXPECT_EQ(step(), WordSaying::Step::Idle);
        EXPECT_FALSE(anythingSaid());
        currentPlayer.close();
    }
    writeText(ini.file("Vocky Tappit.ini"), "[general]\nSayInSentence=\n"); // no override
    gSettings.readFile(ini.file("Vocky Tappit.ini").c_str());
}

TEST_F(AssessmentSentences, ReturnDuringTheSentenceIsJudgedAndCutsIt) {
    startTest(0);
    const std::string word = askAndSayOnce();
    // 200 ms into the 600 ms sentence.
    play(200);
    ASSERT_TRUE(held().sentence().isPlaying());
    type(word);
    dispatch::deliverKey(kReturn);
    EXPECT_EQ(scene()->correct(), 1);
    EXPECT_EQ(scene()->attempted(), 1);
    EXPECT_FALSE(held().saying().isSaying());
    // Media time past every sound; the cut sentence's end must not move the scene on.
    h.advanceMedia(2000);
    h.drain();
    EXPECT_EQ(scene()->state(), AssessmentScene::AwaitWord) << "the cut sentence asks nothing";
    EXPECT_EQ(scene()->attempted(), 1);
}

TEST_F(AssessmentSentences, ClickingThePictureSaysAllThreeAgain) {
    startTest(0);
    const std::string word = askAndSayOnce();
    type(word.substr(0, 1));
    play(200);
    dispatch::deliverMouseDown(kPictureCentreX, kPictureCentreY);
    dispatch::deliverMouseUp(kPictureCentreX, kPictureCentreY);
    // The click starts over at the first word and stops the sentence.
    EXPECT_EQ(step(), WordSaying::Step::FirstWord);
    EXPECT_FALSE(held().sentence().isPlaying());
    EXPECT_EQ(scene()->state(), AssessmentScene::Saying);
    sayIt();
    EXPECT_EQ(scene()->state(), AssessmentScene::Answering);
    EXPECT_EQ(step(), WordSaying::Step::Sentence);
    EXPECT_EQ(scene()->answerField().text().text(), word.substr(0, 1));
}

TEST_F(AssessmentSentences, HelpAndStopCutTheSayingAtOnce) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool leaves;
    };
    for (const Case& c :
         {Case{"Help", kHelpX, kHelpY, false}, Case{"Stop", kStopX, kStopY, true}}) {
        SCOPED_TRACE(c.what);
        startTest(0);
        askAndSayOnce();
        play(200);
        ASSERT_TRUE(held().sentence().isPlaying());
        // Help and Stop are clicked while the sentence is still playing.
        dispatch::deliverMouseDown(c.x, c.y);
        dispatch::deliverMouseUp(c.x, c.y);
        // The button's click, then the bar's command: no media time passes meanwhile.
        for (int i = 0; i < 4 && held().saying().isSaying(); ++i)
            ASSERT_TRUE(dispatch::deliverNextNotice());
        EXPECT_FALSE(anythingSaid());
        if (c.leaves) {
            EXPECT_EQ(scene()->state(), AssessmentScene::Leaving);
            h.drain();
            EXPECT_TRUE(backAtTheMap());
            continue;
        }
        EXPECT_FALSE(held().saying().isSaying());
        EXPECT_EQ(scene()->state(), AssessmentScene::Answering) << "the child goes on typing";
        h.advanceMedia(2000);
        h.drain();
        EXPECT_FALSE(anythingSaid());
        currentPlayer.close();
    }
}
