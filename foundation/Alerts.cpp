/*
 * Each of the three methods below gathers its variadic arguments into a va_list and passes them to
 * showBox. showBox formats them with boundedFormat into a 256-byte buffer, then hands that text, a
 * fixed caption and a box kind to platform::showMessageBox.
 */
#include "foundation/Alerts.h"

#include "foundation/BoundedFormat.h"
#include "platform/boxes/MessageBox.h"

Alerts gAlerts;

namespace {

// The attribute (format at 3, arguments as a va_list) lets the compiler check callers' format
// strings against printf rules.
bool showBox(platform::BoxKind kind, const char* caption, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

bool showBox(platform::BoxKind kind, const char* caption, const char* format, va_list arguments) {
    FormatBuffer text;
    boundedFormat(text, format, arguments);
    return platform::showMessageBox(kind, caption, text);
}

} // namespace

void Alerts::warning(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    showBox(platform::BoxKind::Warning, "Warning", format, arguments);
    va_end(arguments);
}

void Alerts::stopAlert(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    showBox(platform::BoxKind::Stop, "Stop", format, arguments);
    va_end(arguments);
}

bool Alerts::question(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Only question passes the box's answer on; warning and stopAlert discard it.
    const bool ok = showBox(platform::BoxKind::Question, "Question", format, arguments);
    va_end(arguments);
    return ok;
}
