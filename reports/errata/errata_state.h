// SPDX-License-Identifier: MIT
#pragma once
// ERRATA's one record: what was loaded at start.

#include "reports/common/report_start.h"

namespace errata {

// Of the loaded data only the missed-item lists are shown; the category
// names are read (they must be there) and never shown.
struct ErrataState : proctor::ReportData {};

}  // namespace errata
