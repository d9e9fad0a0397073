#pragma once
// The program's 8-bit text on its way to the toolkit. Names are Latin-1; paths and a few messages
// are UTF-8 (as the file system and the messages that quote a character beyond Latin-1 have
// them). Text that is well-formed UTF-8 is read as UTF-8, anything else as Latin-1: a Latin-1
// name with letters beyond ASCII is never well-formed UTF-8 (a letter with an accent is never
// followed by the continuation bytes that UTF-8 needs), and pure ASCII reads the same either way.

#include <QString>

#include <string_view>

namespace platform {

QString displayText(std::string_view bytes);

} // namespace platform
