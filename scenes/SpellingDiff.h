#pragma once
// Which letters of a missed word to mark: what the child typed against the right spelling.
//
// The two are lined up by the fewest changes (a letter put in, left out or swapped for
// another), letters compared without regard to case as the test judges them. A letter of the
// right spelling is marked when the typed text has no equal letter in its place (it was left
// out or written differently); a typed letter is marked when the right spelling has no equal
// letter in its place (it is extra, or wrong). So "cak" for "cake" marks only the "e", and
// "kake" marks the "k" in both.

#include <string_view>
#include <vector>

struct SpellingDiff {
    std::vector<bool> typed; // one per typed byte: true where it differs
    std::vector<bool> right; // one per byte of the right spelling: true where it differs
};

SpellingDiff diffSpelling(std::string_view typed, std::string_view right);
