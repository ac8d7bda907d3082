// SPDX-License-Identifier: MIT
#pragma once
// What an item's info code means: 0 for none, else the material the I key
// shows, whose kind the header's label names and whose FP. file holds it.
// The engine, the authoring checks and every exchange format read codes
// through these, so an item shows what its export calls it.

#include <string>

namespace proctor::info_code {

enum class Kind { Passage, Hint, Table };

struct Range {
    int first;
    int last;
};

// The kinds by the whole code: a code outside the hint and table ranges
// (1201 among them) is a passage.
constexpr Range kPassages{1, 199};
constexpr Range kHints{200, 399};
constexpr Range kTables{400, 499};

// For a code above 0.
constexpr Kind kindOf(int code) {
    if (code >= kHints.first && code <= kHints.last) return Kind::Hint;
    if (code >= kTables.first && code <= kTables.last) return Kind::Table;
    return Kind::Passage;
}

// "Passage", "Hint" or "Graph/Table": the header's label and the title the
// exchange formats give the material.
const char* kindName(Kind kind);

// "FP." and the code's digits; a code of four or more digits keeps its last
// three, so 1234 and 234 name the same file. For a code above 0.
std::string fileName(int code);

}  // namespace proctor::info_code
