/*
 * Gives gtest PrintTo overloads that gtest finds by argument lookup when it prints an Answer or a
 * KeptTest, and a kept test prints its summary fields and then each of its answers through the
 * Answer overload, each preceded by a space.
 */
#pragma once
// How a failed comparison of answers and kept tests reads: their fields in words, not their bytes.

#include "players/Answers.h"
#include "players/KeptTests.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const Answer& answer, std::ostream* out) {
    *out << "{at " << answer.finishedAt << ", list " << answer.list << ", "
         << ::testing::PrintToString(answer.word) << " typed "
         << ::testing::PrintToString(answer.typed) << ", " << (answer.right ? "right" : "wrong")
         << "}";
}

inline void PrintTo(const KeptTest& test, std::ostream* out) {
    // Indexed by the kind's integer value, so these names must stay in the order of the kind
    // values 0, 1 and 2.
    static const char* const kKinds[] = {"teacher's list", "retest", "practice"};
    *out << "{at " << test.finishedAt << ", " << kKinds[int(test.kind)] << " " << test.listKey
         << " " << ::testing::PrintToString(test.listName) << ", " << test.correct << "/"
         << test.attempted << ", " << test.elapsedMs << " ms, " << test.answers.size()
         << " answers:";
    for (const Answer& answer : test.answers) {
        *out << " ";
        PrintTo(answer, out);
    }
    *out << "}";
}
