// A practice round asks its words in turn until each has been typed right twice.

#include "scenes/PracticeRound.h"

#include <gtest/gtest.h>

TEST(PracticeRound, AsksInTurnUntilEachWordIsRightTwice) {
    // "rob" was right once in an earlier round: one more right answer and it leaves.
    PracticeRound round({{"cake", "0", 3, 9, 0}, {"rob", "0", 1, 8, 1}, {"pin", "0", 1, 7, 0}});
    // Each step: the word asked, what is typed, whether it was right, the words left after.
    struct Step {
        const char* asked;
        const char* typed;
        bool right;
        size_t left;
    };
    const Step steps[] = {
        {"cake", "cak", false, 3}, {"rob", "ROB", true, 2},   {"pin", "pin", true, 2},
        {"cake", "cake", true, 2}, {"pin", " pin", false, 2}, {"cake", "cake", true, 1},
        {"pin", "pin", true, 0},
    };
    for (const Step& step : steps) {
        ASSERT_FALSE(round.isOver());
        EXPECT_EQ(round.current().word, step.asked);
        EXPECT_EQ(round.answer(step.typed), step.right) << step.typed;
        EXPECT_EQ(round.wordsLeft(), step.left) << step.typed;
    }
    EXPECT_TRUE(round.isOver());
    ASSERT_EQ(round.answers().size(), std::size(steps));
    EXPECT_EQ(round.answers()[0].word, "cake");
    EXPECT_EQ(round.answers()[0].typed, "cak");
    EXPECT_FALSE(round.answers()[0].right);
    EXPECT_EQ(round.answers()[4].typed, " pin");
}
