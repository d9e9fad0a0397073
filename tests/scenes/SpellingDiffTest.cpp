// The letters marked on a missed word: each case shows the typed text and the right spelling
// with "^" under every letter that is marked.

#include "scenes/SpellingDiff.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string marks(const std::vector<bool>& marked) {
    std::string line;
    for (bool m : marked)
        line.push_back(m ? '^' : '.');
    return line;
}

struct Case {
    const char* typed;
    const char* right;
    const char* typedMarks;
    const char* rightMarks;
};

} // namespace

TEST(SpellingDiff, MarksOnlyTheLettersThatDiffer) {
    const Case cases[] = {
        {"cake", "cake", "....", "...."},             // right: nothing marked
        {"CaKe", "cake", "....", "...."},             // letter case is no mistake
        {"cak", "cake", "...", "...^"},               // a letter left out
        {"cakke", "cake", "..^..", "...."},           // a letter too many
        {"kake", "cake", "^...", "^..."},             // a letter swapped
        {"whal", "whale", "....", "....^"},           // the silent e
        {"wale", "whale", "....", ".^..."},           // the silent h
        {"recieve", "receive", "...^^..", "...^^.."}, // i and e the wrong way round
        {"", "cat", "", "^^^"},                       // nothing typed: every letter to learn
        {"dog", "cat", "^^^", "^^^"},                 // nothing alike
        {" cake ", "cake", "^....^", "...."},         // spaces are extra
        {"pennys", "pennies", "....^.", "....^^."},   // a plural spelt by ear
        {"\xC9t\xE9", "\xE9t\xE9", "...", "..."},     // accents fold like the test's judgement
    };
    for (const Case& c : cases) {
        const SpellingDiff diff = diffSpelling(c.typed, c.right);
        EXPECT_EQ(marks(diff.typed), c.typedMarks) << c.typed << " for " << c.right;
        EXPECT_EQ(marks(diff.right), c.rightMarks) << c.typed << " for " << c.right;
    }
}
