// SPDX-License-Identifier: MIT
#pragma once
// The topic report menu: the section names and the composite entry, with
// the line marker on the composite entry each time it is shown.

#include <optional>

#include "console/console.h"
#include "reports/tally/tally_state.h"

namespace tally {

// The entry after the section names.
inline constexpr const char* kCompositeEntry = "Composite Results:All Sections";

// Draws the menu and reads keys until Enter (the chosen entry: a section
// number 1..sectionCount, or sectionCount + 1 for the composite) or Esc
// (nothing).
std::optional<int> runTopicMenu(proctor::Console& console, const TallyState& state);

}  // namespace tally
