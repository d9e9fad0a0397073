/*
 * Works with the tab-separated, escaped, header-led lines of the files beside the player files.
 * splitFields cuts a line into fields, and unescapeField undoes their escapes. headerVersion reads
 * the first line and headerLine makes it. readWholeText reads a file whole, and rewriteLines saves
 * through saveTextFile with a size limit on the new text.
 */
#include "players/TextLines.h"

#include "players/TextFileSave.h"

#include <cstring>
#include <new>

namespace {

// Upper-case hex digits only, so an escape written \x0a is refused.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool unescapeField(std::string_view field, std::string& text, bool keepLatin1) {
    text.clear();
    for (size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        // Control bytes and 0x7F to 0x9F are always refused, and 0xA0 and up pass only with
        // keepLatin1. The byte an \x escape makes is not checked, so \x7F gives byte 0x7F.
        if (byte < 0x20 || (byte >= 0x7F && !(keepLatin1 && byte >= 0xA0)))
            return false;
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        // A backslash as the last byte of the field is refused.
        if (++i == field.size())
            return false;
        switch (field[i]) {
        case '\\':
            text += '\\';
            break;
        case 't':
            text += '\t';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 'x': {
            const int high = i + 1 < field.size() ? hexValue(field[i + 1]) : -1;
            const int low = i + 2 < field.size() ? hexValue(field[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            text += char(high << 4 | low);
            i += 2;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

size_t splitFields(std::string_view line, std::string_view* fields, size_t most) {
    size_t count = 0;
    for (size_t from = 0;;) {
        // With most 2, a<tab>b<tab>c fills a and b and answers 3. An empty line still gives one
        // empty field.
        if (count == most)
            return most + 1;
        const size_t tab = line.find('\t', from);
        fields[count++] = line.substr(from, tab == std::string_view::npos ? tab : tab - from);
        if (tab == std::string_view::npos)
            return count;
        from = tab + 1;
    }
}

int32_t headerVersion(std::string_view line, std::string_view start) {
    int32_t version = 0;
    // A leading + or a version below 1 also gives 0, so 0 always means no header of ours.
    if (line.substr(0, start.size()) != start || !parseNumber(line.substr(start.size()), version) ||
        version < 1)
        return 0;
    return version;
}

std::string headerLine(std::string_view start, int32_t version) {
    std::string line(start);
    line += std::to_string(version);
    line += '\n';
    return line;
}

String fileNameBeside(const char* playerFileName, const char* extension) {
    String name(playerFileName);
    const char* dot = std::strrchr(name.text(), '.');
    if (dot != nullptr)
        name.keep(0, int32_t(dot - name.text()));
    name.append(extension);
    return name;
}

bool readWholeText(FileSpec& file, int32_t mostBytes, std::string& text) {
    text.clear();
    if (!file.open(false, FileSpec::Links::Refuse))
        return false;
    const int32_t size = file.size();
    try {
        // A larger file takes the same way out as a failed allocation: it is closed, and the
        // answer is false.
        if (size > mostBytes)
            throw std::bad_alloc();
        text.resize(size_t(size));
    } catch (const std::bad_alloc&) {
        file.close();
        return false;
    }
    file.readBytes(text.data(), size);
    file.close();
    return true;
}

bool rewriteLines(FileSpec& file, int32_t mostBytes,
                  const std::function<bool(std::string_view current, std::string& text)>& compose) {
    return saveTextFile(
        file,
        [&](const std::string_view* current, std::string& text) {
            // A new file's compose gets an empty view. A text past mostBytes answers false, so the
            // file stays as it was.
            return compose(current != nullptr ? *current : std::string_view(), text) &&
                   text.size() <= size_t(mostBytes);
        },
        mostBytes);
}
