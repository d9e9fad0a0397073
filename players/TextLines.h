#pragma once
// The pieces shared by our 8-bit text files beside the player files (the answers, the kept
// tests): a header line naming the format and its version, LF-ended lines that each stand alone,
// fields separated by tabs and escaped with appendEscaped (Answers.h), and a save that adds lines
// at the end while keeping every whole line the file already holds.

#include "foundation/FileSpec.h"
#include "foundation/String.h"
#include "players/Answers.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// A whole decimal number of the field and nothing else.
template <typename Number> bool parseNumber(std::string_view field, Number& value) {
    if (field.empty() || field[0] == '+')
        return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

// Up to `most` tab-separated fields of `line` into `fields`; how many there are, or most + 1
// when there are more.
size_t splitFields(std::string_view line, std::string_view* fields, size_t most);

// The version a header line "<start><version>" names; 0 when it is no header of ours.
int32_t headerVersion(std::string_view line, std::string_view start);

// Splits `text` into its LF-ended lines (a CR before the LF is no part of the line), handing each
// to `take` until it answers false; a last piece without its LF was cut off and is left out.
template <typename Take> void eachWholeLine(std::string_view text, Take take) {
    for (size_t from = 0;;) {
        const size_t end = text.find('\n', from);
        if (end == std::string_view::npos)
            return;
        std::string_view line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!take(line))
            return;
        from = end + 1;
    }
}

// The lines after the header of `text`, handed to `take` when the header is "<start><version>";
// answers the version the header names, 0 when the first line is no header of ours.
template <typename Take>
int32_t eachRecordLine(std::string_view text, std::string_view start, int32_t version, Take take) {
    int32_t found = 0;
    bool headerSeen = false;
    eachWholeLine(text, [&](std::string_view line) {
        if (headerSeen) {
            take(line);
            return true;
        }
        headerSeen = true;
        found = headerVersion(line, start);
        return found == version;
    });
    return found;
}

// "<start><version>" and its line end.
std::string headerLine(std::string_view start, int32_t version);

// "Anna.vtp" (any extension) gives "Anna<extension>".
String fileNameBeside(const char* playerFileName, const char* extension);

// Reads the whole of `file`, at most `mostBytes`, through the door (no link, no FIFO). False when
// it could not be opened or read, or is larger.
bool readWholeText(FileSpec& file, int32_t mostBytes, std::string& text);

// `items` as `parse` reads them from the whole of `file`: Read::Missing without a file,
// Read::Unreadable when it could not be read or held more than memory takes.
template <typename Read, typename Items, typename Parse>
Read readRecordFile(FileSpec& file, int32_t mostBytes, Items& items, Parse parse) {
    items.clear();
    if (!file.exists())
        return Read::Missing;
    std::string text;
    if (!readWholeText(file, mostBytes, text))
        return Read::Unreadable;
    try {
        return parse(text, items);
    } catch (const std::bad_alloc&) {
        items.clear();
        return Read::Unreadable;
    }
}

// Saves `file` (made when missing) as `compose` makes it from the file's current text ("" for a
// new file), read while the file is held alone, so what another copy of the program saved a
// moment ago is kept. `compose` answers false to leave the file as it is. False, with the file as
// it was, when it could not be read or written, or the new text would pass `mostBytes`.
bool rewriteLines(FileSpec& file, int32_t mostBytes,
                  const std::function<bool(std::string_view current, std::string& text)>& compose);
