#pragma once
// Packed local date and time, millisecond ticks, random numbers and colour forms.

#include <cstdint>

// ---- Packed date and time (as stored in player files)
// bits 31-26 year - 1984, 25-22 month (0 = January), 21-17 day - 1, 16-12 hour, 11-6 minute,
// 5-0 second.
uint32_t packDateTime(int year, int month0, int day, int hour, int minute, int second);
uint32_t nowPacked();
// asctime layout without the newline, e.g. "Tue Mar  5 14:07:09 2002"; cut to size - 1.
void formatPacked(uint32_t packed, char* buffer, int32_t size);

// ---- Ticks: milliseconds from a monotonic clock, wrapping at 32 bits.
uint32_t ticks();
uint32_t ticksSince(uint32_t start);
// Tests replace the clock; null restores the real one.
void setTickSourceForTesting(uint32_t (*source)());

// ---- Random numbers: the standard generator, seeded once at process start.
int32_t randomBelow(int32_t n);

// ---- Colours: 0x00RRGGBB and 16-bit channels (v * 257).
struct RGBColour16 {
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};
uint32_t packColour(uint8_t red, uint8_t green, uint8_t blue);
RGBColour16 colourFromPacked(uint32_t packed);
uint32_t packedFromColour(const RGBColour16& colour);
