// SPDX-License-Identifier: MIT
#include "reports/common/percentages.h"

#include <gtest/gtest.h>

#include "console/failure.h"

namespace proctor {
namespace {

// Pins down the two rules the reports' figures rest on: how a share is rounded and in which order
// categories are ranked. The rounding and sorting tests run through tables of cases and print the
// failing case; a separate test covers a whole of 0, which must throw and not return a number.
TEST(RoundedPercentTest, AddsOneHalfAndRoundsDown) {
    struct Case {
        int part, whole, percent;
    };
    // 1 of 8 is 12.5 and 5 of 8 is 62.5, exact halves that must go up to 13 and 63; 1 of 3 is 33.3
    // and stays at 33.
    const Case cases[] = {
        {2, 3, 67},
        {1, 8, 13},
        {5, 8, 63},
        {0, 4, 0},
        {4, 4, 100},
        {1, 3, 33},
        // More than 327 items: the product 100 x count is wider than 16 bits.
        {449, 450, 100},
        {300, 450, 67},
        {32767, 32767, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundedPercent(c.part, c.whole), c.percent) << c.part << " of " << c.whole;
    }
}

TEST(RoundedPercentTest, NoItemsIsDivisionByZero) {
    try {
        roundedPercent(0, 0);
        FAIL();
    } catch (const proctor::Failure& failure) {
        EXPECT_EQ(failure.number(), proctor::err::kDivisionByZero);
    }
}

TEST(SortByPercentTest, AscendingWithTiesInCategoryOrder) {
    struct Case {
        const char* name;
        std::vector<int> percent;  // categories 1..n
        std::vector<int> order;
    };
    const Case cases[] = {
        {"ties keep category order", {50, 20, 50, 20}, {2, 4, 1, 3}},
        {"zero before fifty", {50, 0}, {2, 1}},
        {"already ascending", {10, 20, 30}, {1, 2, 3}},
        {"descending", {100, 67, 13, 0}, {4, 3, 2, 1}},
        {"left out of the composite first", {40, -1, 40}, {2, 1, 3}},
        {"one category", {75}, {1}},
    };
    for (const Case& c : cases) {
        TopicPercents topics;
        // The case lists start at 0 but the table at 1, so each percentage moves up one place and
        // entry 0 stays unused.
        for (size_t i = 0; i < c.percent.size(); ++i) topics.percent[i + 1] = c.percent[i];
        sortByPercent(topics, static_cast<int>(c.percent.size()));
        std::vector<int> order(topics.order.begin() + 1,
                               topics.order.begin() + 1 + static_cast<long>(c.percent.size()));
        EXPECT_EQ(order, c.order) << c.name;
    }
}

}  // namespace
}  // namespace proctor
