// SPDX-License-Identifier: MIT
#pragma once
// A section as the engine holds it while its test runs: the index and
// each item's lines in a block of exactly their size (the phrase table
// serves the loading only). The authoring tool and the reports read the
// same bytes as ItemRecord.

#include <array>
#include <cstdint>
#include <vector>

#include "common/item_bank.h"
#include "common/line_block.h"
#include "common/section_format.h"

namespace proctor {

class SectionItem {
  public:
    SectionItem() = default;
    explicit SectionItem(const ItemLines& read);
    // Failure 9 for more lines than an item holds.
    explicit SectionItem(const ItemRecord& record) : SectionItem(itemLinesOf(record)) {}

    int storedNumber = 0;
    int answerKey = 0;  // 1-5 (A-E)
    int category = 0;   // 0-45
    int infoCode = 0;   // 0: none; else the FP. file number

    // Each list as read, its closing marker last ("$", "$$", "$").
    LineList stem() const { return list(0); }
    LineList choiceBlock() const { return list(1); }
    // The explanation of choice 1-5 (A-E); choice 0 has none. Another
    // choice is std::out_of_range.
    LineList explanation(int choice) const;

  private:
    LineList list(size_t n) const {
        return lines_.lines(listStart_[n], listStart_[n + 1] - listStart_[n]);
    }
    LineBlock lines_;
    std::array<uint8_t, ItemLines::kLists + 1> listStart_{};
};

struct SectionStore {
    SectionIndex index;
    std::vector<SectionItem> items;  // item k at [k - 1], k = 1..itemCount
    const SectionItem& item(int k) const { return items.at(static_cast<size_t>(k - 1)); }
};

}  // namespace proctor
