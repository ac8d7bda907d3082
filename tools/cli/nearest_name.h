// SPDX-License-Identifier: MIT
#pragma once
// The name a mistyped word most likely meant, for "did you mean ...".

#include <string>
#include <vector>

namespace proctor_cli {

// The candidate nearest `word` by edits (a letter added, dropped, changed,
// or two swapped), or "" when none is near enough to be a slip of the hand.
std::string nearestName(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace proctor_cli
