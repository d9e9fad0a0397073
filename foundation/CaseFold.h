#pragma once
// The letter folding of String::compareNoCase, one byte at a time.

#include <cstdint>

// The capital of a letter (a to z, and the Latin-1 small letters with accents but ß and ÿ,
// which have no capital in Latin-1); every other byte as it is.
uint8_t foldCase(char c);
