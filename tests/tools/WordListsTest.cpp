// The spelling lists are data the assessment and the media generator both read: a typo here
// would ask a child a word that has no picture or sound, or one the generator never made.

#include "scenes/WordLists.h"
#include "tools/ListWords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(WordLists, ChosenListSelectsItsEntry) {
    struct Case {
        int32_t chosen;
        const char* expected;
    };
    const Case cases[] = {
        {0, wordLists[0]},   {6, wordLists[6]},   {19, wordLists[19]}, {-1, wordLists[21]},
        {-2, wordLists[20]}, {20, wordLists[20]}, {22, nullptr},       {-23, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordListFor(c.chosen), c.expected) << "chosen list " << c.chosen;
    EXPECT_STREQ(wordListFor(0), "bite,robe,cute,can,cane,pin,pine,whale,rob,cake");
    EXPECT_STREQ(wordListFor(-1), "leaves,stitches,babies,receiver,eight,robot,music,dinner,early,"
                                  "world,shirt,watch,cliff,coin,love,whale,clip,hawk,ladder,"
                                  "circus,giant,bridge");
}

TEST(WordLists, EveryListIsLowerCaseWordsSeparatedBySingleCommas) {
    std::set<std::string> distinct;
    for (int32_t i = 0; i < wordListCount; ++i) {
        const char* list = wordLists[i];
        ASSERT_NE(list, nullptr);
        const std::vector<std::string> words = listWords(list);
        // Lessons 1 to 19 have ten words, lesson 20 twelve, each test twenty-two.
        const size_t expected = i < 19 ? 10 : i == 19 ? 12 : 22;
        EXPECT_EQ(words.size(), expected) << "list " << i;
        EXPECT_NE(list[std::strlen(list) - 1], ',') << "list " << i;
        for (const std::string& word : words) {
            EXPECT_FALSE(word.empty()) << "list " << i;
            for (char c : word)
                EXPECT_TRUE(c >= 'a' && c <= 'z') << "list " << i << " word '" << word << "'";
            distinct.insert(word);
        }
    }
    EXPECT_EQ(distinct.size(), 191u);
}

} // namespace
