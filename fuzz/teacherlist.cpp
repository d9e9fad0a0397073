// A teacher's list file and a pasted or imported text over arbitrary bytes: a list file that
// parses is written again and parses to the same list; any text reads into at most fifty words,
// each of which passes the word check.

#include "players/ListText.h"
#include "players/TeacherLists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TeacherList list;
    if (parseTeacherList(bytes, list)) {
        TeacherList again;
        if (!parseTeacherList(teacherListFileBytes(list), again) || again.words != list.words ||
            again.name != list.name)
            std::abort();
    }
    std::vector<ListWord> words;
    readListText(bytes, words);
    if (words.size() > size_t(kMostListWords))
        std::abort();
    for (const ListWord& word : words)
        if (!listWordProblem(word.word).empty())
            std::abort();
    return 0;
}
