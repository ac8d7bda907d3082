// SPDX-License-Identifier: MIT
#include "tools/cli/nearest_name.h"

#include <algorithm>

namespace proctor_cli {

namespace {

// Edits from a to b, a swap of two neighbours counted as one.
size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string withoutDashes(const std::string& name) {
    return name.substr(std::min(name.find_first_not_of('-'), name.size()));
}

}  // namespace

std::string nearestName(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string bare = withoutDashes(word);
    // Two slips in a long word, one in a short one: "x" is near nothing.
    const size_t most = bare.size() <= 2 ? 0 : bare.size() <= 5 ? 1 : 2;
    std::string best;
    size_t bestDistance = most + 1;
    for (const std::string& candidate : candidates) {
        const size_t distance = editDistance(bare, withoutDashes(candidate));
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace proctor_cli
