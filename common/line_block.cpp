// SPDX-License-Identifier: MIT
#include "common/line_block.h"

#include <cstring>
#include <stdexcept>

namespace proctor {

// Packs lines into one word array, end offsets first and text bytes after, and hands out ranges as
// views that last only as long as that allocation.
LineBlock::LineBlock(const TextLines& lines) : count_(static_cast<uint32_t>(lines.ends.size())) {
    if (lines.ends.empty()) return;
    const size_t bytes = lines.ends.back();
    if (bytes > lines.text.size()) throw std::invalid_argument("lines end past their text");
    // Rounded up to whole words: 5 bytes take 2.
    const size_t textWords = (bytes + sizeof(uint32_t) - 1) / sizeof(uint32_t);
    block_ = std::make_unique_for_overwrite<uint32_t[]>(count_ + textWords);
    std::memcpy(block_.get(), lines.ends.data(), count_ * sizeof(uint32_t));
    if (bytes > 0) std::memcpy(block_.get() + count_, lines.text.data(), bytes);
}

LineList LineBlock::lines(size_t first, size_t count) const {
    // Subtracting after checking first cannot wrap, whereas first + count could.
    if (first > count_ || count > count_ - first) throw std::out_of_range("lines past the block");
    return {block_.get(), reinterpret_cast<const char*>(block_.get() + count_),
            static_cast<uint32_t>(first), static_cast<uint32_t>(count)};
}

}  // namespace proctor
