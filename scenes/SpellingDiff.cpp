#include "scenes/SpellingDiff.h"

#include "foundation/CaseFold.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

SpellingDiff diffSpelling(std::string_view typed, std::string_view right) {
    const size_t n = typed.size(), m = right.size();
    // cost[i][j]: the fewest changes that turn the first i typed bytes into the first j right
    // ones. Words are short, so the whole table is cheap.
    std::vector<std::vector<uint16_t>> cost(n + 1, std::vector<uint16_t>(m + 1));
    for (size_t i = 0; i <= n; ++i)
        cost[i][0] = uint16_t(i);
    for (size_t j = 0; j <= m; ++j)
        cost[0][j] = uint16_t(j);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            const bool same = foldCase(typed[i - 1]) == foldCase(right[j - 1]);
            uint16_t best = uint16_t(cost[i - 1][j - 1] + (same ? 0 : 1));
            best = std::min<uint16_t>(best, uint16_t(cost[i - 1][j] + 1));
            best = std::min<uint16_t>(best, uint16_t(cost[i][j - 1] + 1));
            cost[i][j] = best;
        }
    }

    SpellingDiff diff{std::vector<bool>(n, true), std::vector<bool>(m, true)};
    // Back from the end, taking a pair of equal letters wherever it lies on a shortest way.
    size_t i = n, j = m;
    while (i > 0 && j > 0) {
        const bool same = foldCase(typed[i - 1]) == foldCase(right[j - 1]);
        if (same && cost[i][j] == cost[i - 1][j - 1]) {
            diff.typed[i - 1] = diff.right[j - 1] = false;
            --i;
            --j;
        } else if (cost[i][j] == cost[i - 1][j - 1] + 1) {
            --i;
            --j;
        } else if (cost[i][j] == cost[i - 1][j] + 1) {
            --i;
        } else {
            --j;
        }
    }
    return diff;
}
