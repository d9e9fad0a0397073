/*
 * Formats into the fixed buffer with vsnprintf, which cuts output to 255 characters; cleared
 * first, so a null format yields an empty string.
 */
#include "foundation/BoundedFormat.h"

#include <cstdio>

void boundedFormat(FormatBuffer& buffer, const char* format, va_list arguments) {
    buffer[0] = 0;
    if (format != nullptr) {
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
    }
}
