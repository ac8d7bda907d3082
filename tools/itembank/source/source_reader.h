// SPDX-License-Identifier: MIT
#pragma once
// A test's item sources read back as plain questions for export: each
// choice one text, explanations without their empty first line, topics
// by name (CATNAMES) and material (FP. files) from beside the sources.

#include <string>
#include <vector>

#include "tools/itembank/exchange/imported_item.h"
#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

// `sources` are section*.items files, or folders holding them. Faults of
// the sources go to `diagnostics`.
ImportLog readTestSources(const std::vector<std::string>& sources, Diagnostics& diagnostics);

}  // namespace itembank
