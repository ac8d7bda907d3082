// SPDX-License-Identifier: MIT
#pragma once
// The results files of a test (SECT.NUM, SECTRES.d, SECTIDX.d) measured
// against its PARMS.TXT: a file written for another test's sections or
// topics makes the reports call a fresh test damaged.

#include <string>

#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

struct TestCounts {
    int sections = 0;
    int categories = 0;
};

// The two counts of a PARMS.TXT (UTF-8 or DOS); false, with the fault
// reported, when they cannot be read.
bool readTestCounts(const std::string& parmsPath, TestCounts& counts, Diagnostics& diagnostics);

// Reports every way `file` (whose name says which results file it is)
// does not fit `counts` read from `parmsPath`, naming it `shownAs` when
// that is given. Files of other names pass.
void checkResultsFit(const std::string& file, const TestCounts& counts,
                     const std::string& parmsPath, Diagnostics& diagnostics,
                     const std::string& shownAs = "");

}  // namespace itembank
