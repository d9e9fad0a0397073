/*
 * Checks the foundation clock helpers: the 32-bit packed date layout and its text form, the
 * injectable tick source, bounded random numbers, and conversion between 24-bit packed colours and
 * 16-bit channels. The tick test installs fakeTicks through setTickSourceForTesting. It restores
 * the real source before sampling that source.
 */
#include "foundation/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

TEST(PackedTime, FieldsSitInTheirBits) {
    const uint32_t packed = packDateTime(2002, 2, 5, 14, 7, 9);
    // The year is stored as an offset from 1984 in the top six bits, so 2002 reads back as 18.
    EXPECT_EQ(packed >> 26, 18u);
    EXPECT_EQ(packed >> 22 & 0xF, 2u);
    // The day reads back one lower than given: day 5 is stored as 4.
    EXPECT_EQ(packed >> 17 & 0x1F, 4u);
    EXPECT_EQ(packed >> 12 & 0x1F, 14u);
    EXPECT_EQ(packed >> 6 & 0x3F, 7u);
    EXPECT_EQ(packed & 0x3F, 9u);
    // Out-of-range fields are masked to their width and never spill into their neighbours.
    EXPECT_EQ(packDateTime(1984, 0, 1, 0, 0, 64), 0u);
}

TEST(PackedTime, FormatsInTheClassicLayout) {
    struct Case {
        int year, month0, day, hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {
        {2002, 2, 5, 14, 7, 9, "Tue Mar  5 14:07:09 2002"},
        {1984, 0, 1, 0, 0, 0, "Sun Jan  1 00:00:00 1984"},
        {2000, 1, 29, 23, 59, 59, "Tue Feb 29 23:59:59 2000"},
        {2047, 11, 31, 12, 30, 0, "Tue Dec 31 12:30:00 2047"},
        {2024, 6, 14, 9, 5, 1, "Sun Jul 14 09:05:01 2024"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        formatPacked(packDateTime(c.year, c.month0, c.day, c.hour, c.minute, c.second), buffer,
                     sizeof buffer);
        EXPECT_STREQ(buffer, c.expected);
    }
}

TEST(PackedTime, FormatIsCutToTheBufferAndSurvivesDamagedValues) {
    const uint32_t packed = packDateTime(2002, 2, 5, 14, 7, 9);
    char small[10];
    std::memset(small, '#', sizeof small);
    formatPacked(packed, small, 10);
    // Ten bytes hold nine characters and the terminator.
    EXPECT_STREQ(small, "Tue Mar  ");

    char untouched[4] = {'a', 'b', 'c', 0};
    formatPacked(packed, untouched, 0);
    formatPacked(packed, untouched, -3);
    formatPacked(packed, nullptr, 10);
    // A size of zero or less, or a null buffer, leaves memory untouched.
    EXPECT_STREQ(untouched, "abc");

    // A month field of 15 (from a damaged player file) has no name.
    char buffer[64];
    formatPacked(0xFFFFFFFFu, buffer, sizeof buffer);
    // Every field is at its maximum: year 63 + 1984 = 2047, day 31 + 1 = 32, and hour, minute and
    // second are shown raw.
    EXPECT_STREQ(buffer, "??? ??? 32 31:63:63 2047");
}

TEST(PackedTime, NowMatchesTheLocalClock) {
    const std::time_t before = std::time(nullptr);
    const uint32_t packed = nowPacked();
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(int(packed >> 26) + 1984, local.tm_year + 1900);
    EXPECT_EQ(int(packed >> 22 & 0xF), local.tm_mon);
}

namespace {
uint32_t fakeNow = 0;
uint32_t fakeTicks() {
    return fakeNow;
}
} // namespace

TEST(Ticks, ComeFromTheInjectedSourceAndWrap) {
    setTickSourceForTesting(fakeTicks);
    fakeNow = 0xFFFFFFF0u;
    const uint32_t start = ticks();
    fakeNow = 0x10u; // the 32-bit counter wrapped
    // Unsigned subtraction wraps: 0x10 - 0xFFFFFFF0 is 0x20 modulo 2^32.
    EXPECT_EQ(ticksSince(start), 0x20u);
    setTickSourceForTesting(nullptr);

    const uint32_t a = ticks();
    const uint32_t b = ticks();
    EXPECT_LT(b - a, 1000u); // the real clock is monotonic
}

TEST(Random, StaysBelowTheBoundAndToleratesBadBounds) {
    bool seen[5] = {};
    for (int i = 0; i < 500; ++i) {
        const int32_t r = randomBelow(5);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 5);
        seen[r] = true;
    }
    // The 500 draws must hit every value below 5.
    for (bool s : seen) {
        EXPECT_TRUE(s);
    }
    EXPECT_EQ(randomBelow(1), 0);
    EXPECT_EQ(randomBelow(0), 0);
    EXPECT_EQ(randomBelow(-4), 0);
}

TEST(Colour, PackingAndWidening) {
    EXPECT_EQ(packColour(0x12, 0x34, 0x56), 0x123456u);

    const RGBColour16 black = colourFromPacked(0);
    EXPECT_EQ(black.red | black.green | black.blue, 0);
    const RGBColour16 white = colourFromPacked(0xFFFFFF);
    EXPECT_EQ(white.red, 0xFFFF);
    EXPECT_EQ(white.green, 0xFFFF);
    EXPECT_EQ(white.blue, 0xFFFF);
    // Each byte is widened by repeating it: 0x80 becomes 0x8080 and 0x01 becomes 0x0101.
    const RGBColour16 mixed = colourFromPacked(0xFF80FF01);
    EXPECT_EQ(mixed.red, 0x8080); // the top byte is not a channel
    EXPECT_EQ(mixed.green, 0xFFFF);
    EXPECT_EQ(mixed.blue, 0x0101);

    EXPECT_EQ(packedFromColour(mixed), 0x80FF01u);
    // Narrowing keeps each channel's high byte, so 0x12FF gives 0x12.
    EXPECT_EQ(packedFromColour(RGBColour16{0x12FF, 0x3400, 0x56AB}), 0x123456u);
}
