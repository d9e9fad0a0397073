// The numbers of the progress view, worked out from real data folders: each case lays out the
// files of one child and checks the row, the chart's points and the words to practise.

#include "players/Progress.h"

#include "foundation/Clock.h"
#include "players/Answers.h"
#include "players/Player.h"
#include "players/PlayerFileBytes.h"
#include "players/PlayerFiles.h"
#include "players/Settings.h"
#include "players/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using platform::ChildProgress;
using platform::ProgressPoint;

namespace {

// Checks the progress rows that childProgress and classProgress build from a data folder. Each
// parameterised case lays out one child's player file, answers file or both, either through Player
// or as raw bytes. It then compares the row's state, counts, percentages, chart kinds and practise
// words with the expected ones. ChildRows and ClassRows point gSettings at a fresh TempFolder in
// SetUp and clear it in TearDown, so each test reads only the files it wrote. The later tests add
// tests kept beside the player file with keepTest, and check how points, counts and words are
// merged across these sources.
Answer answer(uint32_t at, const char* word, const char* typed) {
    // An answer is right only when the typed text equals the word exactly, so any difference is a
    // miss; the second field is always 0 here.
    return {at, 0, word, typed, std::string(word) == typed};
}

// Writes the files through Player as the program would. The ASSERT_EQ requires that no player of
// that name existed yet; on failure it returns from this helper only, so the calling test goes on
// with no file made.
void makeChild(const char* name, const std::vector<TestResult>& results,
               const std::vector<Answer>& answers) {
    Player player;
    ASSERT_EQ(player.open(name), PlayerOpened::Created);
    for (const TestResult& r : results)
        player.addResult(r.activity, r.finishedAt, r.list, r.correct, r.attempted, r.elapsedMs);
    if (!answers.empty())
        player.addAnswers(answers);
    player.close();
}

// Every result made here takes 60000 ms; the elapsed time plays no part in the percentages checked
// below.
TestResult test(uint32_t at, int32_t list, int32_t correct, int32_t attempted) {
    return {ActivityCode::TEST, at, list, correct, attempted, 60000};
}

// Tom: the pre-test on 5 January, a lesson test every Monday after it and six on one day, the
// post-test on 2 April.
std::vector<TestResult> tomsTwentyTests() {
    // Months count from 0 here: month 0, day 5 is the 5 January pre-test, scoring 10 of 20, or
    // 50%.
    std::vector<TestResult> results{test(packDateTime(2026, 0, 5, 9, 0, 0), kPreTestList, 10, 20)};
    // Twelve weekly lesson tests. With week running 1 to 12, the list is week % 4 (1, 2, 3, 0,
    // ...) and the score is 12 + week % 5; for example, week 5 takes list 1 and scores 12 of 20.
    const int mondays[][2] = {{0, 12}, {0, 19}, {0, 26}, {1, 2},  {1, 9},  {1, 16},
                              {1, 23}, {2, 2},  {2, 9},  {2, 16}, {2, 23}, {2, 30}};
    int week = 0;
    for (const auto& [month, day] : mondays) {
        ++week;
        results.push_back(
            test(packDateTime(2026, month, day, 10, 0, 0), week % 4, 12 + week % 5, 20));
    }
    // Six tests on list 4 within one day, a minute apart. With lists 0 to 4 now used, the row
    // shows the lessons tested as 1-5.
    for (int extra = 0; extra < 6; ++extra)
        results.push_back(test(packDateTime(2026, 2, 31, 11, extra, 0), 4, 15, 20));
    // The post-test at 19 of 20 is 95%, making both the last and post percentages 95 and the
    // change from the 50% pre-test 45; the total is 1 + 12 + 6 + 1 = 20 tests.
    results.push_back(test(packDateTime(2026, 3, 2, 9, 30, 0), kPostTestList, 19, 20));
    return results;
}

// One row's expectations: an empty optional means the row must have no such percentage, and kinds
// gives the chart's points in order.
struct Case {
    const char* what;
    std::function<void(TempFolder&)> layOut;
    const char* name;
    ChildProgress::State state;
    const char* lessonText;
    const char* tested;
    int32_t testsTaken;
    std::optional<int32_t> last, pre, post, change;
    std::vector<ProgressPoint::Kind> kinds;
    std::vector<std::pair<std::string, int32_t>> words; // word, times wrong
};

// Named for people in test output (gtest would print the bytes, pointers among them).
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// SetUp points the settings' data path at this fixture's TempFolder, so childProgress reads only
// what the case wrote; TearDown empties it so no later test inherits the path.
class ChildRows : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }
    TempFolder data;
};

// Month 4 counting from 0 makes this a time in May 2026; cases that need only one test time use
// it.
const uint32_t kMay = packDateTime(2026, 4, 11, 13, 0, 0);

// Each case lists, in Case's field order, the state, lesson text, lessons tested, test count, the
// last, pre, post and change percentages, chart kinds and words, where an empty {} expects none.
// Percentages are rounded: Zoe's 18 of 22 is 81.8%, so last and pre are both 82. Zoe's row is
// asked for as 'zoe' though the player was made as 'Zoe', and must still be read.
const Case kCases[] = {
    {"a new child",
     [](TempFolder&) { makeChild("Al", {}, {}); },
     "Al",
     ChildProgress::State::Read,
     "#1",
     "",
     0,
     {},
     {},
     {},
     {},
     {},
     {}},
    {"a child with only a pre-test",
     [](TempFolder&) { makeChild("Zoe", {test(kMay, kPreTestList, 18, 22)}, {}); },
     "zoe",
     ChildProgress::State::Read,
     "#1",
     "",
     1,
     82,
     82,
     {},
     {},
     {ProgressPoint::Kind::PreTest},
     {}},
    {"twenty tests over three months",
     [](TempFolder& data) {
         // Tom is written as raw bytes so the header can set lesson 4, shown as '#5', with READ as
         // the activity; the header's last argument is the number of records that follow.
         const std::vector<TestResult> results = tomsTwentyTests();
         std::string bytes = header("Tom", 0, 4, ActivityCode::READ, int32_t(results.size()));
         for (const TestResult& r : results)
             bytes += record(r);
         data.write("Tom.vtp", bytes);
         // All answers carry the post-test's time. Cake is missed four times (kake, caek, cak,
         // cakee) and typed right once, and whale is missed once, giving the expected words cake 4
         // and whale 1.
         const uint32_t at = results.back().finishedAt;
         // cake: wrong four times, of which the last three ways are kept; whale once.
         data.write("Tom.answers",
                    answersFileText({answer(at, "cake", "kake"), answer(at, "cake", "caek"),
                                     answer(at, "whale", "wale"), answer(at, "cake", "cake"),
                                     answer(at, "cake", "cak"), answer(at, "cake", "cakee")}));
     },
     "Tom",
     ChildProgress::State::Read,
     "#5",
     "1-5",
     20,
     95,
     50,
     95,
     45,
     [] {
         // Twenty points, one per test: the pre-test first, the post-test last, and the 18 lesson
         // tests between them.
         std::vector<ProgressPoint::Kind> kinds(20, ProgressPoint::Kind::Lesson);
         kinds.front() = ProgressPoint::Kind::PreTest;
         kinds.back() = ProgressPoint::Kind::PostTest;
         return kinds;
     }(),
     {{"cake", 4}, {"whale", 1}}},
    {"damaged results count as tests but draw no point",
     [](TempFolder& data) {
         // Header lesson -1 shows as 'Done', while 9999 and -7 in the next cases show as Damaged
         // with the number. Of the three list-2 results, 3 of 0 and 30 of 20 cannot be
         // percentages, so they count among the 3 tests but draw no point. Only 5 of 10 draws one,
         // making the last percentage 50 and the lessons tested '3'.
         data.write("Dam.vtp", header("Dam", 0, -1, ActivityCode::DONE, 3) +
                                   record(test(kMay, 2, 3, 0)) + record(test(kMay, 2, 30, 20)) +
                                   record(test(kMay, 2, 5, 10)));
     },
     "Dam",
     ChildProgress::State::Read,
     "Done",
     "3",
     3,
     50,
     {},
     {},
     {},
     {ProgressPoint::Kind::Lesson},
     {}},
    {"a lesson beyond the course is damage, not a lesson",
     [](TempFolder& data) { data.write("Lee.vtp", header("Lee", 0, 9999, ActivityCode::TEST, 0)); },
     "Lee",
     ChildProgress::State::Read,
     "Damaged (9999)",
     "",
     0,
     {},
     {},
     {},
     {},
     {},
     {}},
    {"a lesson below the course's end is damage too",
     [](TempFolder& data) { data.write("Neg.vtp", header("Neg", 0, -7, ActivityCode::TEST, 0)); },
     "Neg",
     ChildProgress::State::Read,
     "Damaged (-7)",
     "",
     0,
     {},
     {},
     {},
     {},
     {},
     {}},
    {"a player file that cannot be read",
     [](TempFolder& data) { data.makeFolder("Dee.vtp"); },
     "Dee",
     ChildProgress::State::Unreadable,
     "",
     "",
     0,
     {},
     {},
     {},
     {},
     {},
     {}},
    {"a missing answers file",
     [](TempFolder&) {
         // Pre-test 5 of 20 is 25% and post-test 4 of 20 is 20%, so the change is -5; the later
         // time keeps the post-test after the pre-test on the chart.
         makeChild("Kim", {test(kMay, kPreTestList, 5, 20), test(kMay + 64, kPostTestList, 4, 20)},
                   {});
     },
     "Kim",
     ChildProgress::State::Read,
     "#1",
     "",
     2,
     20,
     25,
     20,
     -5,
     {ProgressPoint::Kind::PreTest, ProgressPoint::Kind::PostTest},
     {}},
    {"answers left behind by a deleted player",
     [](TempFolder& data) {
         // Only an answers file exists for Gone, so the row is Missing with no words, and the
         // test's last check makes sure no player file is created for it.
         data.write("Gone.answers", answersFileText({answer(kMay, "zebra", "zebbra")}));
     },
     "Gone",
     ChildProgress::State::Missing,
     "",
     "",
     0,
     {},
     {},
     {},
     {},
     {},
     {}},
};

TEST_P(ChildRows, ShowTheFilesAsTheyAre) {
    const Case& c = GetParam();
    c.layOut(data);
    const ChildProgress child = childProgress(String(c.name));
    EXPECT_EQ(child.state, c.state);
    EXPECT_EQ(child.lessonText, c.lessonText);
    EXPECT_EQ(child.lessonsTested, c.tested);
    EXPECT_EQ(child.testsTaken, c.testsTaken);
    EXPECT_EQ(child.lastPercent, c.last);
    EXPECT_EQ(child.prePercent, c.pre);
    EXPECT_EQ(child.postPercent, c.post);
    EXPECT_EQ(child.change, c.change);
    std::vector<ProgressPoint::Kind> kinds;
    // Besides collecting the kinds, each point's time must be no earlier than the one before, so
    // the chart is in time order.
    for (size_t i = 0; i < child.points.size(); ++i) {
        kinds.push_back(child.points[i].kind);
        if (i > 0) {
            EXPECT_LE(child.points[i - 1].when, child.points[i].when) << i;
        }
    }
    EXPECT_EQ(kinds, c.kinds);
    std::vector<std::pair<std::string, int32_t>> words;
    for (const platform::PractiseWord& word : child.words)
        words.emplace_back(word.word, word.timesWrong);
    EXPECT_EQ(words, c.words);
    // The view reads only: a player deleted since the list was made is not made again.
    if (c.state == ChildProgress::State::Missing) {
        EXPECT_FALSE(std::filesystem::exists(data / (std::string(c.name) + ".vtp")));
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, ChildRows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // gtest test names may hold only letters, digits and underscores, so
                             // the description keeps only its letters and digits: 'a new child'
                             // becomes 'anewchild'. The cast keeps isalnum away from negative char
                             // values.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

// Each point of `child`'s chart as its kind and the name of its list, in the chart's order.
std::vector<std::pair<ProgressPoint::Kind, std::string>> kindsAndNames(const ChildProgress& child) {
    std::vector<std::pair<ProgressPoint::Kind, std::string>> points;
    for (const ProgressPoint& point : child.points)
        points.emplace_back(point.kind, point.listName);
    return points;
}

// Same data-folder setup as ChildRows, for tests that build one child or a class directly.
class ClassRows : public ::testing::Test {
  protected:
    void SetUp() override { gSettings.setPathsForTesting(data.path().c_str(), ""); }
    void TearDown() override { gSettings.setPathsForTesting("", ""); }
    TempFolder data;
};

// The chart is spaced by time: a week between two tests is seven times a day between two.
TEST_F(ClassRows, PointsKeepTheirTimesAndTheTypedWordsTheirOrder) {
    // Eve scores 1 of 2 on list 0, 2 of 2 on list 1 a day later, then 1 of 3 on the post-test a
    // week after. The post-test's 33.3% gives the last percentage 33, and only lists 0 and 1 count
    // as lessons tested.
    makeChild("Eve",
              {test(packDateTime(2026, 0, 31, 23, 0, 0), 0, 1, 2),
               test(packDateTime(2026, 1, 1, 23, 0, 0), 1, 2, 2),
               test(packDateTime(2026, 1, 8, 23, 0, 0), kPostTestList, 1, 3)},
              {answer(kMay, "ship", "shp"), answer(kMay, "ship", "sip"),
               answer(kMay, "ship", "chip"), answer(kMay, "ship", "shipp")});
    const ChildProgress eve = childProgress(String("Eve"));
    ASSERT_EQ(eve.points.size(), 3u);
    // Counted from 1984-01-01 00:00, where packed times begin: 15,371 days before 2026-01-31.
    EXPECT_EQ(eve.points[0].when, 15371 * 86400 + 23 * 3600);
    EXPECT_EQ(eve.points[1].when - eve.points[0].when, 86400);
    EXPECT_EQ(eve.points[2].when - eve.points[1].when, 7 * 86400);
    // The text shows the month as 01 though it was packed as 0.
    EXPECT_EQ(eve.points[0].whenText, "2026-01-31 23:00");
    // List 1 is named '#2', one more than its stored number.
    EXPECT_EQ(eve.points[1].listName, "#2");
    EXPECT_DOUBLE_EQ(eve.points[2].percent, 100.0 / 3);
    EXPECT_EQ(eve.lastPercent, 33);
    EXPECT_EQ(eve.lessonsTested, "1, 2");
    ASSERT_EQ(eve.words.size(), 1u);
    // Ship is missed four times, and only the last three typed forms are kept, so the first,
    // 'shp', is dropped.
    EXPECT_EQ(eve.words[0].lastTyped, (std::vector<std::string>{"sip", "chip", "shipp"}));
}

// The class's words count children first, then wrong answers; a deleted player's answers and an
// unreadable child add nothing, and every child keeps a row, sorted as the sign-in list sorts
// (an accented capital with its base letter, not after Z).
TEST_F(ClassRows, ClassWordsCountChildren) {
    // Ann misses cake once and ship twice; Tom misses cake twice and whale once, and types ship
    // right. So cake counts 2 children and 3 misses, ship 1 and 2, and whale 1 and 1, ordered by
    // children and then by misses.
    makeChild(
        "Ann", {},
        {answer(kMay, "cake", "kake"), answer(kMay, "ship", "sip"), answer(kMay, "ship", "shp")});
    makeChild("Tom", {},
              {answer(kMay, "cake", "cak"), answer(kMay, "cake", "caek"),
               answer(kMay, "whale", "wale"), answer(kMay, "ship", "ship")});
    // Gone's answers file with no player file, and a folder named Dee.vtp that cannot be read as a
    // player, must add nothing to the class words.
    data.write("Gone.answers", answersFileText({answer(kMay, "zebra", "zebbra")}));
    data.makeFolder("Dee.vtp");

    // Dee and the accented child, made after the listing, are appended after the listed players;
    // the rows must still come back in sign-in order.
    const std::vector<String> listed = listPlayersIn(data.path().c_str(), false);
    std::vector<String> names(listed.begin(), listed.end());
    names.emplace_back("Dee");
    makeChild("\xC9mile", {}, {});
    names.emplace_back("\xC9mile");
    const platform::ClassProgress progress = classProgress(names);
    std::vector<std::string> rows;
    for (const ChildProgress& child : progress.children)
        rows.push_back(child.name);
    EXPECT_EQ(rows, (std::vector<std::string>{"Ann", "Dee", "\xC9mile", "Tom"}));
    std::vector<std::tuple<std::string, int32_t, int32_t>> words;
    for (const platform::ClassWord& word : progress.words)
        words.emplace_back(word.word, word.children, word.timesWrong);
    EXPECT_EQ(words, (std::vector<std::tuple<std::string, int32_t, int32_t>>{
                         {"cake", 2, 3}, {"ship", 1, 2}, {"whale", 1, 1}}));
    // The result also records the data folder it was read from.
    EXPECT_EQ(progress.dataFolder, data.path());
}

} // namespace

// Tests on a teacher's list are kept beside the player file: points of their own kind under the
// list's name, counted apart from the lesson tests, and their words among the words to practise
// in time order with the answers file's, also where a test merged in from another machine's
// save stands after a newer one in the kept file.
TEST_F(ClassRows, TestsOnTeachersListsAreTheirOwnPointsAndTheirWordsCount) {
    // Four packed times in rising order. t1 and t3 go to the player file, t2 and t4 to kept tests,
    // so the chart must interleave the two sources.
    const uint32_t t1 = packDateTime(2026, 10, 2, 9, 0, 0), t2 = t1 + (1 << 17),
                   t3 = t1 + (2 << 17), t4 = t1 + (3 << 17);
    // One pass writes the kept tests in time order (Lee) and one writes the newer first (Mo); each
    // pass makes its own child so the passes share no files.
    for (const bool newerFirst : {false, true}) {
        SCOPED_TRACE(newerFirst ? "the newer test first in the file" : "in time order");
        const char* name = newerFirst ? "Mo" : "Lee";
        makeChild(name, {test(t1, kPreTestList, 10, 20), test(t3, 2, 15, 20)},
                  {answer(t1, "ship", "shp"), answer(t3, "ship", "chip")});
        Player player;
        player.open(name);
        // Week 12 scores 3 of 4 (75%) with two misses; Semaine 3 scores 1 of 2 (50%) with one miss
        // and one right answer.
        KeptTest week{t2, KeptKind::TeacherList, "k12", "Week 12", 3, 4, 9000, {}};
        week.answers = {answer(t2, "night", "nite"), answer(t2, "ship", "sip")};
        KeptTest semaine{t4, KeptKind::TeacherList, "k3", "Semaine 3", 1, 2, 5000, {}};
        semaine.answers = {answer(t4, "\xE9t\xE9", "ete"), answer(t4, "chat", "chat")};
        ASSERT_TRUE(newerFirst ? player.keepTest(semaine) && player.keepTest(week)
                               : player.keepTest(week) && player.keepTest(semaine));
        player.close();

        const ChildProgress child = childProgress(String(name));
        EXPECT_EQ(kindsAndNames(child), (std::vector<std::pair<ProgressPoint::Kind, std::string>>{
                                            {ProgressPoint::Kind::PreTest, "Pre-Test"},
                                            {ProgressPoint::Kind::TeacherList, "Week 12"},
                                            {ProgressPoint::Kind::Lesson, "#3"},
                                            {ProgressPoint::Kind::TeacherList, "Semaine 3"}}));
        // Only the two player-file tests count here, and list 2's 15 of 20 gives the last
        // percentage 75. Kept tests are counted apart, and the last list is Semaine 3 by time even
        // when it is written first.
        EXPECT_EQ(child.testsTaken, 2);
        EXPECT_EQ(child.lastPercent, 75);
        EXPECT_EQ(child.listTestsTaken, 2);
        EXPECT_EQ(child.lastListName, "Semaine 3");
        EXPECT_EQ(child.lastListPercent, 50);
        // Six answers in all: two from the answers file and two from each kept test, the right
        // ones included.
        EXPECT_EQ(child.answersKept, 6);
        ASSERT_EQ(child.words.size(), 3u);
        EXPECT_EQ(child.words[0].word, "ship");
        // Ship's misses from both sources come in time order: shp at t1, sip at t2 from Week 12,
        // and chip at t3.
        EXPECT_EQ(child.words[0].lastTyped, (std::vector<std::string>{"shp", "sip", "chip"}));
        // The other two words are each missed once, in either order; chat was typed right, so it
        // is not a word to practise.
        EXPECT_EQ(child.words[1].timesWrong + child.words[2].timesWrong, 2);
    }

    // Passing the same child twice still gives three class words, and these include the kept
    // lists' words.
    const platform::ClassProgress both = classProgress({String("Lee"), String("Lee")});
    EXPECT_EQ(both.words.size(), 3u) << "the class's words count the lists' too";
}

// A retest is a test of its own kind on the chart, named after the list its words were missed
// in, and its misses count; practice is only counted: no point, and its answers are no misses.
TEST_F(ClassRows, RetestsArePointsOfTheirOwnAndPracticeIsOnlyCounted) {
    // Lee's one lesson test scores 7 of 10 on list 0, or 70%; the retest at t2 and the practice
    // round at t3 are kept beside the player file.
    const uint32_t t1 = packDateTime(2026, 10, 2, 9, 0, 0), t2 = t1 + (1 << 17),
                   t3 = t1 + (2 << 17);
    makeChild("Lee", {test(t1, 0, 7, 10)}, {answer(t1, "cake", "cak")});
    Player lee;
    lee.open("Lee");
    // The retest scores 1 of 2 (50%) and is named 'Retest: Lesson 1' on the chart; its cake answer
    // is a miss and its rob answer is right.
    KeptTest retest{t2, KeptKind::Retest, "0", "Lesson 1", 1, 2, 4000, {}};
    retest.answers = {answer(t2, "cake", "kake"), answer(t2, "rob", "rob")};
    // Practice scores 2 of 3 with one cake miss that must not count, and it draws no point.
    KeptTest practice{t3, KeptKind::Practice, "Practice", "Practice", 2, 3, 6000, {}};
    practice.answers = {answer(t3, "cake", "cke"), answer(t3, "cake", "cake"),
                        answer(t3, "cake", "cake")};
    ASSERT_TRUE(lee.keepTest(retest) && lee.keepTest(practice));
    lee.close();

    const ChildProgress child = childProgress(String("Lee"));
    EXPECT_EQ(kindsAndNames(child), (std::vector<std::pair<ProgressPoint::Kind, std::string>>{
                                        {ProgressPoint::Kind::Lesson, "#1"},
                                        {ProgressPoint::Kind::Retest, "Retest: Lesson 1"}}));
    EXPECT_EQ(child.testsTaken, 1) << "the player file's tests only";
    EXPECT_EQ(child.lastPercent, 70);
    EXPECT_EQ(child.retestsTaken, 1);
    EXPECT_EQ(child.lastRetestName, "Lesson 1");
    EXPECT_EQ(child.lastRetestPercent, 50);
    EXPECT_EQ(child.listTestsTaken, 0);
    EXPECT_EQ(child.practiceRounds, 1);
    EXPECT_EQ(child.practiceRight, 2);
    EXPECT_EQ(child.practiceAnswered, 3);
    ASSERT_EQ(child.words.size(), 1u);
    EXPECT_EQ(child.words[0].timesWrong, 2) << "the test's and the retest's miss, not practice's";
    // Cake's kept forms are the test's 'cak' then the retest's 'kake'; practice's 'cke' is not
    // among them.
    EXPECT_EQ(child.words[0].lastTyped, (std::vector<std::string>{"cak", "kake"}));
}
