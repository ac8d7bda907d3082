// SPDX-License-Identifier: MIT
#pragma once
// BARCHART's one record: what was loaded at start.

#include "common/parms.h"
#include "reports/common/results_loader.h"

namespace barchart {

struct BarchartState {
    proctor::InstallationParameters parms;
    int testNumber = 0;
    proctor::ResultsTable results;  // the category records only
};

}  // namespace barchart
