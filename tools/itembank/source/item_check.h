// SPDX-License-Identifier: MIT
#pragma once
// Whether every item of a section will show as its author meant: the
// engine draws the stem and choices into rows 4-20, finds the choices by
// the letters it reads back from column 6, and shows explanations and
// material files in windows of fixed size. Reports what would not.

#include <string>
#include <vector>

#include "tools/itembank/shared/diagnostics.h"
#include "tools/itembank/source/item_source.h"

namespace itembank {

struct CheckOptions {
    int categoryCount = 45;
    std::string categoryCountFrom;  // the PARMS.TXT it came from, or empty
    int sectionCount = 0;           // 0: not known
    // Where FP. files are looked for: beside the source, then --data.
    std::vector<std::string> materialDirs;
    // The test shell's lines (CP437), when one was found: its column 6
    // takes part in finding the choices.
    std::vector<std::string> shellLines;
};

void checkSection(const SectionSource& section, const CheckOptions& options,
                  Diagnostics& diagnostics);

}  // namespace itembank
