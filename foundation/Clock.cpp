/*
 * Packs calendar fields into 32 bits and formats them back. It also reads a millisecond tick that
 * wraps and that tests may replace, draws random numbers from a generator seeded once, and
 * converts colours between 8-bit and 16-bit channels.
 */
#include "foundation/Clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

// ---- Packed date and time

uint32_t packDateTime(int year, int month0, int day, int hour, int minute, int second) {
    // Each field is masked to its width so a value that is too large wraps inside its own bits
    // rather than spilling into the next field. For example, 5 March 2002 14:07:09 gives 18<<26 |
    // 2<<22 | 4<<17 | 14<<12 | 7<<6 | 9.
    return (uint32_t(year - 1984) & 0x3F) << 26 | (uint32_t(month0) & 0x0F) << 22 |
           (uint32_t(day - 1) & 0x1F) << 17 | (uint32_t(hour) & 0x1F) << 12 |
           (uint32_t(minute) & 0x3F) << 6 | (uint32_t(second) & 0x3F);
}

uint32_t nowPacked() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return packDateTime(local.tm_year + 1900, local.tm_mon, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
}

namespace {

// 0 = Sunday, for the proleptic Gregorian calendar.
int weekday(int year, int month0, int day) {
    static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February are counted in the previous year, as the offsets table expects. For 5
    // March 2002: 2002+500-20+5+2+5 = 2494, and 2494 % 7 = 2, which is Tuesday.
    if (month0 < 2) {
        --year;
    }
    return (year + year / 4 - year / 100 + year / 400 + offsets[month0] + day) % 7;
}

} // namespace

void formatPacked(uint32_t packed, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return;
    }
    static const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int year = int(packed >> 26) + 1984;
    const int month0 = int(packed >> 22 & 0x0F);
    const int day = int(packed >> 17 & 0x1F) + 1;
    // The month field has room for 16 values; a damaged file must not index past the names.
    const bool monthKnown = month0 < 12;
    // %.3s keeps each name to three letters; hour, minute and second print whatever their bits
    // hold, up to 31, 63 and 63.
    std::snprintf(buffer, size_t(size), "%.3s %.3s%3d %.2d:%.2d:%.2d %d",
                  monthKnown ? days[weekday(year, month0, day)] : "???",
                  monthKnown ? months[month0] : "???", day, int(packed >> 12 & 0x1F),
                  int(packed >> 6 & 0x3F), int(packed & 0x3F), year);
}

// ---- Ticks

namespace {

uint32_t (*tickSource)() = nullptr;

uint32_t monotonicMilliseconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Cutting to 32 bits makes the count wrap about every 49.7 days.
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace

uint32_t ticks() {
    return tickSource ? tickSource() : monotonicMilliseconds();
}

uint32_t ticksSince(uint32_t start) {
    // Unsigned subtraction stays correct across one wrap: a start of 0xFFFFFFF0 and a now of 0x10
    // give 0x20, which is 32 ms.
    return ticks() - start;
}

void setTickSourceForTesting(uint32_t (*source)()) {
    tickSource = source;
}

// ---- Random numbers

namespace {

// Seeded once, before main runs, with the time in seconds.
const bool randomSeeded = [] {
    std::srand(unsigned(std::time(nullptr)));
    return true;
}();

} // namespace

int32_t randomBelow(int32_t n) {
    (void)randomSeeded;
    // The result is in 0 to n-1; zero or a negative n returns 0 without calling rand.
    return n > 0 ? int32_t(std::rand() % n) : 0;
}

// ---- Colours

uint32_t packColour(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

RGBColour16 colourFromPacked(uint32_t packed) {
    RGBColour16 colour;
    // Multiplying by 257 maps 0 to 0 and 0xFF to 0xFFFF; for example, 0x80 becomes 0x8080.
    colour.red = uint16_t((packed >> 16 & 0xFF) * 257);
    colour.green = uint16_t((packed >> 8 & 0xFF) * 257);
    colour.blue = uint16_t((packed & 0xFF) * 257);
    return colour;
}

uint32_t packedFromColour(const RGBColour16& colour) {
    // Keeping the high byte undoes the times-257 spread exactly: 0x8080 becomes 0x80.
    return packColour(uint8_t(colour.red >> 8), uint8_t(colour.green >> 8),
                      uint8_t(colour.blue >> 8));
}
