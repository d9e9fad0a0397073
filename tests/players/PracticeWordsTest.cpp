// The words a practice round takes: most missed first, the newest miss first among equals, ten
// at most, and a word typed right twice in practice since its last miss left out.

#include "players/PracticeWords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Answers written as "<when><T|P><+|-><word>[@list]": when a small number (later is newer), a
// test or practice answer, right or wrong.
AnsweredWord parse(const std::string& line) {
    // The leading digits are the time, then one letter for test or practice and one sign for right
    // or wrong; the word runs to '@' or the end, and with no '@' the list key is "0". For example,
    // "2T-gate@k17" gives time 2, a wrong test answer, the word gate and the list k17.
    AnsweredWord answer;
    size_t i = 0;
    while (std::isdigit(static_cast<unsigned char>(line[i])))
        answer.finishedAt = answer.finishedAt * 10 + uint32_t(line[i++] - '0');
    answer.practice = line[i++] == 'P';
    answer.right = line[i++] == '+';
    const size_t at = line.find('@', i);
    answer.word = line.substr(i, at == std::string::npos ? std::string::npos : at - i);
    answer.listKey = at == std::string::npos ? "0" : line.substr(at + 1);
    return answer;
}

// Each chosen word is rendered as word@list, then x and its miss count, then +n when it was
// answered right in practice since its last miss, all joined by spaces; "cake@0x1+1" is cake from
// list 0 with one miss and one right answer since.
std::string chosen(const std::vector<std::string>& lines, size_t most = kPracticeWordCount) {
    std::vector<AnsweredWord> answers;
    for (const std::string& line : lines)
        answers.push_back(parse(line));
    std::string out;
    for (const PracticeWord& word : choosePracticeWords(answers, most)) {
        if (!out.empty())
            out += ' ';
        out += word.word + "@" + word.listKey + "x" + std::to_string(word.misses);
        if (word.rightSinceMiss > 0)
            out += "+" + std::to_string(word.rightSinceMiss);
    }
    return out;
}

// most defaults to kPracticeWordCount, so only the case that asks for fewer words sets it.
struct Case {
    const char* what;
    std::vector<std::string> answers;
    const char* expected;
    size_t most = kPracticeWordCount;
};

} // namespace

TEST(PracticeWords, TheMostMissedNewestFirstAndRightTwiceLeaves) {
    const Case cases[] = {
        {"nothing missed, nothing to practise", {"1T+cake", "1T+bite"}, ""},
        {"a right answer in a test is no miss", {"1T-cake", "1T+bite"}, "cake@0x1"},
        {"most missed first",
         {"1T-cake", "2T-bite", "3T-bite", "3T-rob"},
         "bite@0x2 rob@0x1 cake@0x1"},
        {"among equals the newest miss first",
         {"1T-cake", "5T-pin", "3T-rob"},
         "pin@0x1 rob@0x1 cake@0x1"},
        {"words are told apart without regard to case; the last miss names it and its list",
         {"1T-Cake@3", "2T-cake@-1"},
         "cake@-1x2"},
        {"the list of the last miss gives the media",
         {"1T-gate@2", "2T-gate@k17", "2T+gate@3"},
         "gate@k17x2"},
        {"ten at most",
         {"1T-a", "1T-b", "1T-c", "1T-d", "1T-e", "1T-f", "1T-g", "1T-h", "1T-i", "1T-j", "1T-k",
          "2T-k"},
         "k@0x2 a@0x1 b@0x1 c@0x1 d@0x1 e@0x1 f@0x1 g@0x1 h@0x1 i@0x1"},
        {"fewer when asked", {"1T-a", "2T-b", "3T-c"}, "c@0x1 b@0x1", 2},
        {"right once in practice stays, and says so", {"1T-cake", "2P+cake"}, "cake@0x1+1"},
        {"right twice in practice leaves", {"1T-cake", "2P+cake", "2P+cake", "1T-rob"}, "rob@0x1"},
        {"a wrong practice answer neither counts as a miss nor as learnt",
         {"1T-cake", "2P-cake", "2P-cake", "2P+cake"},
         "cake@0x1+1"},
        {"a miss after practice brings the word back",
         {"1T-cake", "2P+cake", "2P+cake", "3T-cake"},
         "cake@0x2"},
        {"practice before the last miss does not count",
         {"1T-cake", "2P+cake", "3T-cake", "4P+cake"},
         "cake@0x2+1"},
        {"practice of a word never missed is ignored", {"2P+cake", "2P+cake"}, ""},
    };
    // A failing case is reported with its description.
    for (const Case& c : cases)
        EXPECT_EQ(chosen(c.answers, c.most), c.expected) << c.what;
}
