// SPDX-License-Identifier: MIT
#pragma once
// The readable source of one section (UTF-8, see FORMAT.md): parsed into
// items with the source line of every text line, and written back out.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/item_bank.h"
#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

// One text block of an item: its lines in CP437, without the closing
// marker, and where each came from.
struct SourceBlock {
    int headerLine = 0;  // the "stem:" line; 0 when the block is absent
    std::vector<std::string> lines;
    std::vector<int> sourceLines;
};

struct SourceItem {
    int line = 0;  // the "item N" line
    int storedNumber = 0;
    int answerKey = 0;  // 1-5; 0 when missing
    int category = 0;
    int infoCode = 0;
    int keyLine = 0;
    int categoryLine = 0;
    int infoLine = 0;
    SourceBlock stem;
    SourceBlock choices;
    std::array<SourceBlock, proctor::limits::kChoices + 1> explanations;  // 1-5
};

struct SectionSource {
    std::string file;
    int section = 0;
    int sectionLine = 0;
    std::string title;  // CP437
    int titleLine = 0;
    std::vector<SourceItem> items;
};

// Parses `text` read from `file`; every fault goes to `diagnostics`.
SectionSource parseItemSource(const std::string& file, std::string_view text,
                              Diagnostics& diagnostics);

// The item as the engine stores it: each list closed by its marker.
proctor::ItemRecord toItemRecord(const SourceItem& item);

// The source text of a section (UTF-8). Throws std::invalid_argument when
// an item cannot be written in the source format (an answer key outside
// A-E).
std::string writeItemSource(int section, const std::string& title,
                            const std::vector<proctor::ItemRecord>& items);

}  // namespace itembank
