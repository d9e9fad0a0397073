#include "players/Progress.h"

#include "players/Answers.h"
#include "players/AnswersExport.h"
#include "players/KeptTests.h"
#include "players/Player.h"
#include "players/PlayerFiles.h"
#include "players/Report.h"
#include "players/Settings.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>

using platform::ChildProgress;
using platform::ClassProgress;
using platform::ClassWord;
using platform::PractiseWord;
using platform::ProgressPoint;

int32_t percentCorrect(int32_t correct, int32_t attempted) {
    if (attempted <= 0)
        return 0;
    return int32_t(correct * 100.0 / attempted + 0.5);
}

namespace {

// Days from 1984-01-01 to the given day of the proleptic Gregorian calendar (month0 0-11 and
// beyond: a damaged month carries into the next years instead of indexing a table).
int64_t daysSince1984(int64_t year, int64_t month0, int64_t day) {
    year += month0 / 12;
    const int64_t month = month0 % 12 + 1;
    // Days from civil (H. Hinnant's algorithm), shifted so 1984-01-01 is day 0.
    const int64_t y = month <= 2 ? year - 1 : year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    constexpr int64_t kDay1984 = 724581; // era * 146097 + dayOfEra for 1984-01-01
    return era * 146097 + dayOfEra - kDay1984;
}

// Seconds since 1984-01-01 00:00 for a packed date and time.
int64_t secondsOf(uint32_t packed) {
    const int64_t days =
        daysSince1984(int64_t(packed >> 26) + 1984, packed >> 22 & 0x0F, (packed >> 17 & 0x1F) + 1);
    return days * 86400 + int64_t(packed >> 12 & 0x1F) * 3600 + int64_t(packed >> 6 & 0x3F) * 60 +
           int64_t(packed & 0x3F);
}

ProgressPoint::Kind kindOf(int32_t list) {
    if (list == kPreTestList)
        return ProgressPoint::Kind::PreTest;
    return list < 0 ? ProgressPoint::Kind::PostTest : ProgressPoint::Kind::Lesson;
}

// The lessons of `results`, each once, as numbers from 1 with runs shortened: "1-3, 5, 9".
std::string lessonsTestedIn(const std::vector<TestResult>& results) {
    std::set<int64_t> lessons;
    for (const TestResult& result : results)
        if (result.list >= 0)
            lessons.insert(int64_t(result.list) + 1);
    std::string text;
    for (auto at = lessons.begin(); at != lessons.end();) {
        const int64_t first = *at;
        int64_t last = first;
        while (++at != lessons.end() && *at == last + 1)
            last = *at;
        text += (text.empty() ? "" : ", ") + std::to_string(first);
        if (last > first)
            text += (last == first + 1 ? ", " : "-") + std::to_string(last);
    }
    return text;
}

ProgressPoint pointOf(uint32_t finishedAt, ProgressPoint::Kind kind, std::string listName,
                      int32_t correct, int32_t attempted) {
    ProgressPoint point;
    point.when = secondsOf(finishedAt);
    point.whenText = exportDateAndTime(finishedAt).substr(0, 16);
    point.kind = kind;
    point.listName = std::move(listName);
    point.percent = correct * 100.0 / attempted;
    return point;
}

// Only a damaged record has nothing attempted or more right than attempted.
bool hasPercent(int32_t correct, int32_t attempted) {
    return attempted > 0 && correct >= 0 && correct <= attempted;
}

void addResults(const Player& player, ChildProgress& child) {
    const std::vector<TestResult>& results = player.results();
    child.testsTaken = int32_t(results.size());
    child.lessonsTested = lessonsTestedIn(results);
    for (const TestResult& result : results) {
        if (!hasPercent(result.correct, result.attempted))
            continue;
        const int32_t percent = percentCorrect(result.correct, result.attempted);
        ProgressPoint point =
            pointOf(result.finishedAt, kindOf(result.list), reportListName(result.list).text(),
                    result.correct, result.attempted);
        child.lastPercent = percent;
        if (point.kind == ProgressPoint::Kind::PreTest && !child.prePercent)
            child.prePercent = percent;
        if (point.kind == ProgressPoint::Kind::PostTest)
            child.postPercent = percent;
        child.points.push_back(std::move(point));
    }
    if (child.prePercent && child.postPercent)
        child.change = *child.postPercent - *child.prePercent;
}

// The tests kept beside the player file: the teacher's lists' and the retests' are tests, with
// their points and answers (to `answers`); practice rounds are only counted.
void addKeptTests(const std::vector<KeptTest>& kept, ChildProgress& child,
                  std::vector<Answer>& answers) {
    for (const KeptTest& test : kept) {
        if (test.kind == KeptKind::Practice) {
            ++child.practiceRounds;
            child.practiceRight += std::max(test.correct, 0);
            child.practiceAnswered += std::max(test.attempted, 0);
            continue;
        }
        const bool retest = test.kind == KeptKind::Retest;
        ++(retest ? child.retestsTaken : child.listTestsTaken);
        answers.insert(answers.end(), test.answers.begin(), test.answers.end());
        if (!hasPercent(test.correct, test.attempted))
            continue;
        const int32_t percent = percentCorrect(test.correct, test.attempted);
        if (retest) {
            child.lastRetestName = test.listName;
            child.lastRetestPercent = percent;
        } else {
            child.lastListName = test.listName;
            child.lastListPercent = percent;
        }
        child.points.push_back(pointOf(
            test.finishedAt,
            retest ? ProgressPoint::Kind::Retest : ProgressPoint::Kind::TeacherList,
            retest ? "Retest: " + test.listName : test.listName, test.correct, test.attempted));
    }
}

// Results are kept in the order they were added; a clock set wrong on one machine of a shared
// folder must not make the line double back.
void sortPoints(ChildProgress& child) {
    std::stable_sort(
        child.points.begin(), child.points.end(),
        [](const ProgressPoint& a, const ProgressPoint& b) { return a.when < b.when; });
}

// Every wrong answer counts for its word; the words most often wrong come first, then by word.
std::vector<PractiseWord> wordsToPractise(const std::vector<Answer>& answers) {
    std::map<std::string, PractiseWord> wrong;
    for (const Answer& answer : answers) {
        if (answer.right)
            continue;
        PractiseWord& word = wrong[answer.word];
        word.word = answer.word;
        ++word.timesWrong;
        word.lastTyped.push_back(answer.typed);
        if (word.lastTyped.size() > kTypedKept)
            word.lastTyped.erase(word.lastTyped.begin());
    }
    std::vector<PractiseWord> words;
    words.reserve(wrong.size());
    for (auto& [key, word] : wrong)
        words.push_back(std::move(word));
    std::stable_sort(words.begin(), words.end(), [](const PractiseWord& a, const PractiseWord& b) {
        return a.timesWrong > b.timesWrong;
    });
    return words;
}

// Whether something holds the player's file name (a folder, a FIFO, a file of no access).
bool hasEntry(const String& name) {
    FileSpec entry;
    return entry.setFromPath(gSettings.dataPath().text()) &&
           entry.child(fileNameFor(name.text()).text());
}

void addAnswers(const Player& player, ChildProgress& child) {
    std::vector<Answer> answers;
    FileSpec file;
    if (player.answersFile(file))
        child.answersUnreadable = readAnswers(file, answers) == AnswersRead::Unreadable;
    KeptRead keptRead = KeptRead::Missing;
    std::vector<KeptTest> kept = player.keptTests(&keptRead);
    child.keptUnreadable = keptRead == KeptRead::Unreadable;
    // A test another machine saved is merged in at the end of the kept file, perhaps after newer
    // ones: taken in time order, the last list is the newest and the answers stay in order.
    std::stable_sort(kept.begin(), kept.end(), [](const KeptTest& a, const KeptTest& b) {
        return secondsOf(a.finishedAt) < secondsOf(b.finishedAt);
    });
    std::vector<Answer> listAnswers;
    addKeptTests(kept, child, listAnswers);
    sortPoints(child);
    // Each file's answers in their own order, the two interleaved by time, so the last ways a
    // word was typed are the newest.
    std::vector<Answer> all;
    all.reserve(answers.size() + listAnswers.size());
    std::merge(answers.begin(), answers.end(), listAnswers.begin(), listAnswers.end(),
               std::back_inserter(all), [](const Answer& a, const Answer& b) {
                   return secondsOf(a.finishedAt) < secondsOf(b.finishedAt);
               });
    child.answersKept = int32_t(all.size());
    child.words = wordsToPractise(all);
}

} // namespace

ChildProgress childProgress(const String& name) {
    ChildProgress child;
    child.name = nameForDisplay(name).text();
    Player player;
    const bool read = player.openForReading(name.text());
    if (!read) {
        // Without a file the player was deleted since the list was made; a file that is there
        // and could not be read is said as such, never shown as a new player.
        child.state = player.isSignedIn() || hasEntry(name) ? ChildProgress::State::Unreadable
                                                            : ChildProgress::State::Missing;
        player.close();
        return child;
    }
    child.name = nameForDisplay(player.name()).text();
    child.lesson = player.lesson();
    // A lesson outside the course is damage, not a place in it.
    if (player.lesson() < kCourseComplete || player.lesson() >= kCourseLessonCount)
        child.lessonText = "Damaged (" + std::to_string(player.lesson()) + ")";
    else
        child.lessonText = player.lesson() < 0 ? "Done" : reportListName(player.lesson()).text();
    addResults(player, child);
    addAnswers(player, child);
    player.close();
    return child;
}

ClassProgress classProgress(const std::vector<String>& names) {
    ClassProgress progress;
    progress.dataFolder = gSettings.dataPath().text();
    std::map<std::string, ClassWord> words;
    for (const String& name : names) {
        ChildProgress child = childProgress(name);
        for (const PractiseWord& word : child.words) {
            ClassWord& missed = words[word.word];
            missed.word = word.word;
            ++missed.children;
            missed.timesWrong += word.timesWrong;
        }
        progress.children.push_back(std::move(child));
    }
    std::stable_sort(progress.children.begin(), progress.children.end(),
                     [](const ChildProgress& a, const ChildProgress& b) {
                         return String(a.name.c_str()).compareForSorting(b.name.c_str()) < 0;
                     });
    for (auto& [key, word] : words)
        progress.words.push_back(std::move(word));
    std::stable_sort(progress.words.begin(), progress.words.end(),
                     [](const ClassWord& a, const ClassWord& b) {
                         if (a.children != b.children)
                             return a.children > b.children;
                         return a.timesWrong > b.timesWrong;
                     });
    return progress;
}
