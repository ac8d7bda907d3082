#include "reports/tally/percentages.h"

#include <cmath>
#include <utility>

#include "console/failure.h"

namespace tally {

namespace {
constexpr const char* kSorting = "Sorting...";
constexpr const char* kSortingBlank = "          ";
constexpr long kSortingPause = 30000;
}  // namespace

int roundedPercent(int part, int whole) {
    if (whole == 0) throw proctor::Failure(proctor::err::kDivisionByZero);
    // 100 x part in a wide integer: a long test's total has more than 327
    // items, which a 16-bit product cannot hold.
    const float share = static_cast<float>(100LL * part) / static_cast<float>(whole);
    return static_cast<int>(std::floor(share + 0.5f));
}

void sortByPercent(TallyState& state) {
    const int count = state.results.categoryCount;
    for (int i = 1; i <= count; ++i) state.order[i] = i;
    // An exchange sort that swaps only on "strictly greater" keeps equal
    // percentages in category order.
    for (int i = count - 1; i >= 1; --i) {
        for (int j = 1; j <= i; ++j) {
            if (state.percent[state.order[j]] > state.percent[state.order[j + 1]]) {
                std::swap(state.order[j], state.order[j + 1]);
            }
        }
    }
}

void sortWithMessage(proctor::Console& console, TallyState& state) {
    console.setColour(7);
    console.writeAt(12, 36, kSorting);
    console.pause(kSortingPause);
    sortByPercent(state);
    console.writeAt(12, 36, kSortingBlank);
}

}  // namespace tally
