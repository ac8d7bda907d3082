// SPDX-License-Identifier: MIT
#include "reports/common/percentages.h"

#include <cmath>
#include <utility>

#include "console/failure.h"

namespace proctor {

namespace {
constexpr const char* kSorting = "Sorting...";
constexpr const char* kSortingBlank = "          ";
constexpr long kSortingPause = 30000;
}  // namespace

int roundedPercent(int part, int whole) {
    if (whole == 0) throw Failure(err::kDivisionByZero);
    // 100 x part in a wide integer: a long test's total has more than 327
    // items, which a 16-bit product cannot hold.
    const float share = static_cast<float>(100LL * part) / static_cast<float>(whole);
    return static_cast<int>(std::floor(share + 0.5f));
}

void sortByPercent(TopicPercents& topics, int categoryCount) {
    const int count = categoryCount;
    for (int i = 1; i <= count; ++i) topics.order[i] = i;
    // An exchange sort that swaps only on "strictly greater" keeps equal
    // percentages in category order.
    for (int i = count - 1; i >= 1; --i) {
        for (int j = 1; j <= i; ++j) {
            if (topics.percent[topics.order[j]] > topics.percent[topics.order[j + 1]]) {
                std::swap(topics.order[j], topics.order[j + 1]);
            }
        }
    }
}

void sortWithMessage(Console& console, TopicPercents& topics, int categoryCount) {
    console.setColour(7);
    console.writeAt(12, 36, kSorting);
    console.pause(kSortingPause);
    sortByPercent(topics, categoryCount);
    console.writeAt(12, 36, kSortingBlank);
}

}  // namespace proctor
