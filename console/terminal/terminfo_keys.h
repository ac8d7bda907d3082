// SPDX-License-Identifier: MIT
#pragma once
// Key sequences from the terminal's terminfo entry, for terminals whose
// keys the built-in table does not know.

#include <vector>

#include "console/terminal/key_decoder.h"

namespace proctor {

// The escape sequences that $TERM's entry names for the keys the package
// reads; empty when there is no entry.
std::vector<KeySequence> terminfoKeySequences(int fd);

}  // namespace proctor
