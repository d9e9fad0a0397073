/*
 * A fixed list of the languages a list may have, a membership test on their codes, and a
 * byte-by-byte Latin-1 to UTF-8 conversion.
 */
#include "platform/teacher/TeacherListData.h"

#include <algorithm>

const std::vector<ListLanguage>& listLanguages() {
    static const std::vector<ListLanguage> languages = {
        {"en", "English"}, {"fr", "French"}, {"de", "German"},     {"es", "Spanish"},
        {"it", "Italian"}, {"nl", "Dutch"},  {"pt", "Portuguese"},
    };
    return languages;
}

bool isListLanguage(const std::string& code) {
    const auto& all = listLanguages();
    return std::any_of(all.begin(), all.end(),
                       [&](const ListLanguage& language) { return code == language.code; });
}

std::string utf8FromLatin1(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x80 are the same in both encodings; any other byte becomes two bytes, so
        // 0xE9 gives 0xC3 0xA9.
        if (byte < 0x80) {
            result += c;
        } else {
            result += char(0xC0 | byte >> 6);
            result += char(0x80 | (byte & 0x3F));
        }
    }
    return result;
}
