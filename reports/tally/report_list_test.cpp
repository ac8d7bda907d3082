// SPDX-License-Identifier: MIT
#include "reports/tally/report_list.h"

#include <gtest/gtest.h>

#include "console/failure.h"
#include "reports/common/percentages.h"
#include "tests/support/report_data.h"

namespace tally {
namespace {

using namespace proctor::testing;

// Calls the list and the total line directly on a test console, without menu or data files, for
// two cases: no category shown, and a total that fails. The first fills a TallyState by hand in
// place of loaded results.
TEST(ReportListUnitTest, WithNoEntryTheTotalStandsAtRowFourColumnOne) {
    TestConsole console = makeTestConsole("");
    TallyState state;
    state.results.categoryCount = 2;
    state.categoryNames = {"A", "B"};
    // Place 0 is unused, since the list reads order from 1.
    state.order = {0, 1, 2};
    const ListPlace place = writeCategoryList(
        *console, state, [](int) { return false; }, 27);
    // The list returned its starting place, row 3, so the total goes to row 4.
    writeTotalLine(*console, place, "Total Section Percentage: ", [] { return 75; });
    EXPECT_EQ(textAt(console->screen(), 4, 1, 31), "Total Section Percentage:  75 %");
    EXPECT_TRUE(console.backend->soundLog().empty());
}

TEST(ReportListUnitTest, FailingTotalLeavesItsLabel) {
    TestConsole console = makeTestConsole("");
    EXPECT_THROW(writeTotalLine(*console, ListPlace{}, "Total Test Percentage: ",
                                [] { return proctor::roundedPercent(0, 0); }),
                 proctor::Failure);
    EXPECT_EQ(textAt(console->screen(), 4, 1, 24), "Total Test Percentage:  ");
}

}  // namespace
}  // namespace tally
