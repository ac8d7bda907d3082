// SPDX-License-Identifier: MIT
#pragma once
// Choosing the phrase table of a section: the entries that make its
// packed lines smallest, and an entry for every byte from 128 up that the
// text needs, since those byte values are codes in a packed line.

#include <optional>
#include <string>
#include <vector>

namespace itembank {

// Entries for packing `lines` (CP437, no LF), at most 127 so that every
// one can be referred to. Nothing when the text needs more distinct
// characters from 128 up than 127 entries can cover.
std::optional<std::vector<std::string>> choosePhrases(const std::vector<std::string>& lines);

}  // namespace itembank
