/*
 * Picks practice words in two passes over the answers. Test misses are tallied under each word's
 * case-folded key, keeping the word, list and time of the newest miss. Right practice answers from
 * that time on are then counted against each word. Words with fewer than kPracticeRightToLeave
 * such answers are kept, ordered, and cut to `most`.
 */
#include "players/PracticeWords.h"

#include "foundation/CaseFold.h"

#include <algorithm>
#include <map>

namespace {

// The folded letters that tell words apart.
std::string keyOf(const std::string& word) {
    std::string key;
    key.reserve(word.size());
    for (char c : word)
        key.push_back(char(foldCase(c)));
    return key;
}

} // namespace

std::vector<PracticeWord> choosePracticeWords(const std::vector<AnsweredWord>& answers,
                                              size_t most) {
    std::map<std::string, PracticeWord> words;
    for (const AnsweredWord& answer : answers) {
        if (answer.practice || answer.right)
            continue;
        PracticeWord& word = words[keyOf(answer.word)];
        ++word.misses;
        // The first miss always sets the word's details. A later miss replaces them when its time
        // is equal or newer, so among equal times the one latest in `answers` wins.
        if (word.misses == 1 || answer.finishedAt >= word.lastMissed) {
            word.lastMissed = answer.finishedAt;
            word.word = answer.word;
            word.listKey = answer.listKey;
        }
    }
    // Practice counts only after the last miss: a miss in a later test undoes what was learnt.
    for (const AnsweredWord& answer : answers) {
        if (!answer.practice || !answer.right)
            continue;
        const auto found = words.find(keyOf(answer.word));
        if (found != words.end() && answer.finishedAt >= found->second.lastMissed)
            ++found->second.rightSinceMiss;
    }

    std::vector<PracticeWord> chosen;
    for (auto& [key, word] : words)
        if (word.rightSinceMiss < kPracticeRightToLeave)
            chosen.push_back(std::move(word));
    // Words equal in misses and last miss keep the map's order by folded key, so the word breaks
    // the tie.
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const PracticeWord& a, const PracticeWord& b) {
                         if (a.misses != b.misses)
                             return a.misses > b.misses;
                         return a.lastMissed > b.lastMissed;
                     });
    if (chosen.size() > most)
        chosen.resize(most);
    return chosen;
}
