#pragma once
// TALLY's one record: what was loaded at start, and the working data of the
// report on screen.

#include <array>
#include <string>
#include <vector>

#include "reports/common/report_start.h"

namespace tally {

struct TallyState : proctor::ReportData {
    // Per category 1..45 for the report being drawn; -1 leaves a category
    // out of the composite.
    std::array<int, proctor::ResultsTable::kMaxCategories + 1> percent{};
    // order[1..categoryCount]: the category numbers, weakest first.
    std::array<int, proctor::ResultsTable::kMaxCategories + 1> order{};
};

}  // namespace tally
