// SPDX-License-Identifier: MIT
#include "common/section_store.h"

#include <stdexcept>

namespace proctor {

// Copies an item out of the room it was read into and finds each explanation by its choice number.
SectionItem::SectionItem(const ItemLines& read)
    : storedNumber(read.storedNumber),
      answerKey(read.answerKey),
      category(read.category),
      infoCode(read.infoCode),
      lines_(read.lines),
      listStart_(read.listStart) {}

LineList SectionItem::explanation(int choice) const {
    if (choice < 0 || choice > limits::kChoices) throw std::out_of_range("no such choice");
    if (choice == 0) return {};
    // Lists 0 and 1 come first: choice 3 is list 4.
    return list(static_cast<size_t>(choice + 1));
}

}  // namespace proctor
