#pragma once
// ERRATA's one record: what was loaded at start.

#include <string>
#include <vector>

#include "common/parms.h"
#include "common/results_loader.h"

namespace errata {

struct ErrataState {
    proctor::InstallationParameters parms;
    std::vector<std::string> categoryNames;  // read with the results, never shown
    int testNumber = 0;
    proctor::ResultsTable results;
};

}  // namespace errata
