/*
 * Builds the words of the three kinds of test and passes one test from whoever chooses it to the
 * assessment through a single slot. setNextTest replaces any test not yet taken, and takeNextTest
 * empties the slot, so each test set is used once. keepResult files a finished test by its kind:
 * built-in results and answers go to the player file, which is saved, and the others go to the
 * kept tests.
 */
#include "scenes/TestWords.h"

#include "players/Player.h"
#include "players/TeacherLists.h"
#include "scenes/WordLists.h"

#include <algorithm>
#include <optional>

namespace {

// At most one pending test, empty when none has been set since the last take.
std::optional<TestWords> gNextTest;

// fromMediaSet keeps its default of true and the byte fields stay empty, so the picture and sound
// are looked up by the word's name.
TestWord mediaSetWord(std::string_view text) {
    TestWord word;
    word.word = text;
    return word;
}

} // namespace

std::string builtInListName(int32_t list) {
    if (list == kPreTestList)
        return "Pre-Test";
    if (list == kPostTestList)
        return "Post-Test";
    if (list >= 0 && list < kCourseLessonCount)
        return "Lesson " + std::to_string(list + 1);
    return "";
}

TestWords builtInTest(int32_t list) {
    TestWords test;
    test.kind = TestKind::BuiltIn;
    test.builtInList = list;
    // The key is the number as text: list 2 gives key "2" and name "Lesson 3".
    test.listKey = std::to_string(list);
    test.listName = builtInListName(list);
    const char* words = wordListFor(list);
    if (words == nullptr)
        return test;
    const std::string_view all(words);
    // Splits at commas up to the end: "cat,dog" gives "cat", then "dog" with from at 8 past the
    // size of 7; an empty string gives one empty word.
    for (size_t from = 0; from <= all.size();) {
        const size_t comma = std::min(all.find(',', from), all.size());
        test.words.push_back(mediaSetWord(all.substr(from, comma - from)));
        from = comma + 1;
    }
    return test;
}

TestWords teacherListTest(const TeacherList& list) {
    TestWords test;
    test.kind = TestKind::TeacherList;
    test.listKey = list.key;
    test.listName = list.name;
    for (const ListWord& word : list.words)
        test.words.push_back(
            {word.word, word.sentence, false, word.picture, word.wordSound, word.sentenceSound});
    return test;
}

TestWords retestOf(const TestWords& source, const std::vector<std::string>& words) {
    TestWords test;
    test.kind = TestKind::Retest;
    test.builtInList = source.builtInList;
    test.listKey = source.listKey;
    test.listName = source.listName;
    for (const std::string& word : words) {
        const auto found = std::find_if(source.words.begin(), source.words.end(),
                                        [&](const TestWord& w) { return w.word == word; });
        // The first source word with exactly the same bytes is copied, so case matters here; a
        // word given twice is copied twice.
        test.words.push_back(found != source.words.end() ? *found : mediaSetWord(word));
    }
    return test;
}

void setNextTest(TestWords test) {
    gNextTest = std::move(test);
}

bool takeNextTest(TestWords& test) {
    if (!gNextTest)
        return false;
    test = std::move(*gNextTest);
    gNextTest.reset();
    return true;
}

void keepResult(Player& player, const TestWords& test, uint32_t finishedAt, int32_t correct,
                int32_t attempted, uint32_t elapsedMs, std::vector<Answer> answers) {
    const bool builtIn = test.kind == TestKind::BuiltIn;
    for (Answer& answer : answers) {
        answer.finishedAt = finishedAt;
        // Answers of any test that is not built-in get list 0; only a built-in test's number goes
        // into them.
        answer.list = builtIn ? test.builtInList : 0;
    }
    if (builtIn) {
        player.addResult(ActivityCode::TEST, finishedAt, test.builtInList, correct, attempted,
                         int32_t(elapsedMs));
        player.addAnswers(answers);
        player.save();
        return;
    }
    KeptTest kept;
    kept.finishedAt = finishedAt;
    // Only a retest is kept as a retest; any other test that is not built-in is kept as a
    // teacher's list.
    kept.kind = test.kind == TestKind::Retest ? KeptKind::Retest : KeptKind::TeacherList;
    kept.listKey = test.listKey;
    kept.listName = test.listName;
    kept.correct = correct;
    kept.attempted = attempted;
    kept.elapsedMs = elapsedMs;
    kept.answers = std::move(answers);
    player.keepTest(kept);
}
