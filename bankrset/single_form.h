// SPDX-License-Identifier: MIT
#pragma once
// The number form of a single-precision value, as the drill index files
// carry it: sign position, up to 7 significant digits, one trailing space.

#include <string>

namespace bankrset {

// 12 -> " 12 ", 2.5 -> " 2.5 ", -0.25 -> "-.25 ", 1e7 -> " 1E+07 ".
std::string singleNumberForm(float value);

}  // namespace bankrset
