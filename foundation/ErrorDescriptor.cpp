/*
 * Builds the error from a code and a bounded formatted message, copied into an exactly sized heap
 * array, and shows it as a Stop alert.
 */
#include "foundation/ErrorDescriptor.h"

#include "foundation/Alerts.h"
#include "foundation/BoundedFormat.h"

#include <cstring>

ErrorDescriptor::ErrorDescriptor(int32_t code, const char* format, ...) : code_(code) {
    if (format == nullptr) {
        // A null format leaves message_ null, so message() returns null and show uses "Error".
        return;
    }
    FormatBuffer text;
    va_list arguments;
    va_start(arguments, format);
    boundedFormat(text, format, arguments);
    va_end(arguments);
    const size_t length = std::strlen(text);
    message_ = std::make_unique<char[]>(length + 1);
    std::memcpy(message_.get(), text, length + 1);
}

ErrorDescriptor::~ErrorDescriptor() = default;

void ErrorDescriptor::show() const {
    const char* text = message_ ? message_.get() : "Error";
    if (code_ != 0) {
        // Passing the text through %s keeps any percent signs in it from being read as directives.
        gAlerts.stopAlert("%s (%d)", text, code_);
    } else {
        gAlerts.stopAlert("%s", text);
    }
}
