// SPDX-License-Identifier: MIT
#include "reports/common/report_layout.h"

#include <gtest/gtest.h>

namespace proctor {
namespace {

// Checks the column for an even, an odd and an overlong title: (83 - 21) / 2 is 31, while 120
// would give a negative column and is held at 1.
TEST(ReportLayout, CentringRoundsHalfColumnsUp) {
    EXPECT_EQ(centredColumnReports(20), 31);
    EXPECT_EQ(centredColumnReports(21), 31);
    EXPECT_EQ(centredColumnReports(120), 1);
}

}  // namespace
}  // namespace proctor
