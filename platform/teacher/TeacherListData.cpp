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

