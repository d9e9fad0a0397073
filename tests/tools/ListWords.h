#pragma once
// The words of one comma-separated spelling list, in order (a word listed twice comes twice).

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> listWords(const char* list) {
    std::vector<std::string> words;
    std::stringstream in(list);
    std::string word;
    while (std::getline(in, word, ','))
        words.push_back(word);
    return words;
}
