#pragma once
// The numbers of the teacher's progress view: for each selected child the lesson reached, the
// tests taken with their percentages, the pre-test and the post-test and the change between
// them, and the words that child got wrong most often; for the class, the words missed by the
// most children. Everything is read only: no player or answers file is made or changed.
//
// Choices the view relies on:
// - A percentage is correct answers of attempted ones, rounded as the child saw it at the end
//   of the test ("42% correct."). A result that attempted no word (only a damaged file holds
//   one) counts as a test taken but has no percentage and no point on the chart.
// - The pre-test is the child's first one (where the child started); the post-test the last
//   one (where the child got to). The change is post minus pre, in percentage points.
// - A child's words come from the answers file and the tests on the teacher's lists; a word
//   counts once for every wrong answer, and keeps the last few ways it was typed. The class's
//   words count children, then answers.
// - Tests on the teacher's lists are kept beside the player file (players/KeptTests.h). They are
//   points of their own kind on the chart, under the list's name, and counted apart from the
//   lesson tests: "Tests", the last test and the pre- and post-tests stay the player file's.

#include "foundation/String.h"
#include "platform/ProgressData.h"

#include <cstdint>
#include <vector>

// The nearest whole percentage, a half going up: 5 of 12 gives 42, 1 of 22 gives 5; 0 when no
// word was attempted.
int32_t percentCorrect(int32_t correct, int32_t attempted);

// How many wrong answers of a word a child's row keeps, newest last.
constexpr size_t kTypedKept = 3;

// The progress of one child, read from the data folder.
platform::ChildProgress childProgress(const String& name);

// The class: one row per name, in the order given, then the class's words.
platform::ClassProgress classProgress(const std::vector<String>& names);
