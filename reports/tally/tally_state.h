// SPDX-License-Identifier: MIT
#pragma once
// TALLY's one record: what was loaded at start, and the working data of the
// report on screen.

#include <array>
#include <string>
#include <vector>

#include "reports/common/percentages.h"
#include "reports/common/report_start.h"

namespace tally {

// The percentages and order are those of the report being drawn.
struct TallyState : proctor::ReportData, proctor::TopicPercents {};

}  // namespace tally
