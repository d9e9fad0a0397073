// The sentences the test says between two sayings of a word are data the media generator reads
// (tools/media/sentences.tsv). Each is for a child of five to nine: at most eight words, the
// word itself exactly once and in its own form, and no other word of any list the word is on,
// so the sentence never says a neighbour the child is about to spell.

#include "scenes/WordLists.h"
#include "tools/ListWords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t kMostWords = 8;

// The words of a sentence, lower case, without its punctuation.
std::vector<std::string> wordsOf(const std::string& sentence) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : sentence + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += char(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// Every other word of every list that holds `word`.
std::set<std::string> neighboursOf(const std::string& word) {
    std::set<std::string> neighbours;
    for (const char* list : wordLists) {
        const std::vector<std::string> words = listWords(list);
        bool holds = false;
        for (const std::string& w : words)
            holds = holds || w == word;
        if (holds)
            neighbours.insert(words.begin(), words.end());
    }
    neighbours.erase(word);
    return neighbours;
}

// What is wrong with a line's sentence, or empty.
std::string faultsOf(const std::string& word, const std::string& sentence) {
    std::string faults;
    const std::vector<std::string> words = wordsOf(sentence);
    if (words.size() > kMostWords)
        faults += " more than eight words;";
    size_t times = 0;
    for (const std::string& w : words) {
        times += w == word;
        if (neighboursOf(word).count(w))
            faults += " says '" + w + "' of its list;";
    }
    if (times != 1)
        faults += " says the word " + std::to_string(times) + " times;";
    if (sentence.empty() || !std::isupper(static_cast<unsigned char>(sentence[0])) ||
        std::string(".?!").find(sentence.back()) == std::string::npos)
        faults += " not a capitalised sentence with its end mark;";
    for (const char c : sentence)
        if (!std::isalpha(static_cast<unsigned char>(c)) &&
            std::string(" ,.?!").find(c) == std::string::npos)
            faults += std::string(" holds '") + c + "';";
    return faults;
}

std::map<std::string, std::string> readSentences(std::vector<std::string>& badLines) {
    const char* source = std::getenv("VT_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "VT_SOURCE_DIR is not set";
    std::ifstream in(std::string(source ? source : ".") + "/tools/media/sentences.tsv");
    EXPECT_TRUE(in.good());
    std::map<std::string, std::string> sentences;
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos ||
            !sentences.emplace(line.substr(0, tab), line.substr(tab + 1)).second)
            badLines.push_back(line);
    }
    return sentences;
}

} // namespace

TEST(Sentences, TheRulesCatchWhatTheyAreFor) {
    struct Case {
        const char* word;
        const char* sentence;
        const char* fault; // a part of the fault told; null: none
    };
    const Case cases[] = {
        {"wet", "The dog has a wet nose.", nullptr},
        {"puppies", "Are the puppies asleep?", nullptr},
        {"wet", "The dog has a very wet and cold black nose.", "more than eight words"},
        {"puppies", "My puppy is asleep.", "0 times"},    // the asked form, not another
        {"bigger", "A big dog is bigger.", "says 'big'"}, // a neighbour on its list
        {"wet", "Wet, wet, wet!", "3 times"},
        {"cent", "One cent is not much.", nullptr}, // "not" is on no list of cent's
        {"we", "We are not late.", "says 'not'"},
        {"have", "can I have a drink?", "capitalised"},
        {"have", "Can I have a drink", "capitalised"},
        {"have", "Can't I have a drink?", "holds '''"},
    };
    for (const Case& c : cases) {
        const std::string faults = faultsOf(c.word, c.sentence);
        if (c.fault == nullptr)
            EXPECT_EQ(faults, "") << c.sentence;
        else
            EXPECT_NE(faults.find(c.fault), std::string::npos) << c.sentence << ":" << faults;
    }
}

TEST(Sentences, EveryWordOfTheListsHasOneSentenceThatKeepsTheRules) {
    std::vector<std::string> badLines;
    const std::map<std::string, std::string> sentences = readSentences(badLines);
    EXPECT_TRUE(badLines.empty()) << "not one 'word TAB sentence' line of a new word: "
                                  << (badLines.empty() ? "" : badLines[0]);
    std::set<std::string> words;
    for (const char* list : wordLists)
        for (const std::string& word : listWords(list))
            words.insert(word);
    for (const std::string& word : words) {
        const auto found = sentences.find(word);
        if (found == sentences.end()) {
            ADD_FAILURE() << "no sentence for '" << word << "'";
            continue;
        }
        EXPECT_EQ(faultsOf(word, found->second), "") << word << ": " << found->second;
    }
    for (const auto& [word, sentence] : sentences)
        EXPECT_TRUE(words.count(word)) << "a sentence for '" << word << "', on no list";
}
