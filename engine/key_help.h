// SPDX-License-Identifier: MIT
#pragma once
// The key-help lines of row 23, one for each item state.

#include "engine/run_state.h"

namespace examrun {

// 73 characters each, with the two-character Enter glyph.
const char* keyHelpLine(ItemState itemState);

}  // namespace examrun
