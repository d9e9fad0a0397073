#pragma once
// The one formatting rule of the application's messages and strings: printf into a buffer of
// 256 characters, longer output cut to 255. A null format prints nothing.

#include <cstdarg>

constexpr int kFormatBufferSize = 256;
using FormatBuffer = char[kFormatBufferSize];

void boundedFormat(FormatBuffer& buffer, const char* format, va_list arguments)
    __attribute__((format(printf, 2, 0)));
