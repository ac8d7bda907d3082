// SPDX-License-Identifier: MIT
#pragma once
// A section's results file in the shape the engine writes it, read straight
// from its bytes: a category record "right , total" a line, a separator
// line, then one missed item a line, every number a whole one of at most
// five digits. What this reads it reads as the report programs' loader
// does; a file of any other shape (a sign, a decimal point, text stuck to
// a number, a number too large, a file that ends early, an end-of-file
// mark) is left to that loader, which says what it makes of it.

#include <string_view>

#include "reports/common/results_loader.h"

namespace results {

// Fills `table` (fresh, its category count set) from `bytes`, the whole
// file of `section`, and is true; false when the bytes are not of the
// engine's shape, and then what is in `table` is not to be used.
bool readEngineResults(std::string_view bytes, int section, proctor::ResultsTable& table);

}  // namespace results
