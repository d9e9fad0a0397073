#pragma once
// Whether two names have the same letters in the same order, accents, letter case and spaces
// left aside: "zoe lark" and "ZoeLark" look like "Zo\xEB Lark" (Zoë Lark). Letters fold as
// String's comparisons fold them (defined beside them, in String.cpp).

bool looksLike(const char* name, const char* other);
