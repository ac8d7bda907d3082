// SPDX-License-Identifier: MIT
#pragma once
// The hand-off figures: the package's own programs on the sample test,
// headless and on a pseudo-terminal, side by side with their floors (a bare
// exec of a static and of a dynamic C program, and an ncurses program doing
// the same), in interleaved rounds.
#include <string>
#include <vector>

#include "row.h"

// `binDir` holds the floors and HOP, `programDir` the eight programs;
// `sampleDir` is the built sample test; `work` a scratch directory.
std::vector<Row> handOffRows(const std::string& work, const std::string& binDir,
                             const std::string& programDir, const std::string& sampleDir);
