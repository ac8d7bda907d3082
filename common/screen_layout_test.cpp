// SPDX-License-Identifier: MIT
#include "common/screen_layout.h"

#include <gtest/gtest.h>

#include "tests/support/test_console.h"

namespace proctor {
namespace {

// Pins the column arithmetic for centred titles and the exact cells and colour a rule occupies on
// its row.
TEST(ScreenLayout, CentringRoundsHalfColumnsUp) {
    EXPECT_EQ(centredColumn(20), 30);
    EXPECT_EQ(centredColumn(24), 28);
    EXPECT_EQ(centredColumn(23), 29);
    EXPECT_EQ(centredColumn(19), 31);
    // (81 - 120) / 2 is negative, so the lower bound of 1 applies.
    EXPECT_EQ(centredColumn(120), 1);
}

TEST(ScreenLayout, RuleFillsColumnsTwoToSeventyNine) {
    auto t = testing::makeTestConsole("");
    t->setColour(9);
    writeRule(*t, 4);
    const Screen& s = t->screen();
    EXPECT_EQ(s.rowText(4), " " + std::string(78, '\xCD') + " ");
    EXPECT_EQ(s.cell(4, 2).colour, 9);
    EXPECT_EQ(s.cell(4, 79).colour, 9);
    // Column 80 lies past the rule and shows 7, not 9.
    EXPECT_EQ(s.cell(4, 80).colour, 7);
}

}  // namespace
}  // namespace proctor
