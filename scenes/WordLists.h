#pragma once
// The spelling lists of the assessment: one constant text per list, lower-case words separated by
// single commas with no spaces. Entries 0 to 19 belong to lessons 1 to 20, entry 20 is the
// post-test and entry 21 the pre-test. The media generator (tools/media) reads this file's source
// to make a picture and a spoken sound for every word, so a word added here gets its media too.

#include <cstdint>

inline constexpr int32_t wordListCount = 22;

extern const char* const wordLists[wordListCount];

// The list for a chosen list as the player record stores it: 0 to 19 for a lesson, -1 for the
// pre-test, -2 for the post-test (negative choices count back from the end). Anything else
// answers null.
const char* wordListFor(int32_t chosenList);
