// SPDX-License-Identifier: MIT
#pragma once
// The tools' figures: packing, a test made from a question bank, and a
// class's results beside the floor of reading the same files.
#include <string>
#include <vector>

#include "row.h"

std::vector<Row> toolRows(const std::string& work, const std::string& binDir,
                          const std::string& programDir, const std::string& sampleDir,
                          const std::string& sourceDir);
