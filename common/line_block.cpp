// SPDX-License-Identifier: MIT
#include "common/line_block.h"

#include <cstring>
#include <stdexcept>

namespace proctor {

LineBlock::LineBlock(std::string_view text, std::span<const uint32_t> ends)
    : count_(static_cast<uint32_t>(ends.size())) {
    const size_t bytes = ends.empty() ? 0 : ends.back();
    if (bytes > text.size()) throw std::invalid_argument("lines end past their text");
    if (ends.empty()) return;
    const size_t textWords = (bytes + sizeof(uint32_t) - 1) / sizeof(uint32_t);
    block_ = std::make_unique_for_overwrite<uint32_t[]>(ends.size() + textWords);
    std::memcpy(block_.get(), ends.data(), ends.size_bytes());
    if (bytes > 0) std::memcpy(block_.get() + ends.size(), text.data(), bytes);
}

LineList LineBlock::lines(size_t first, size_t count) const {
    if (first > count_ || count > count_ - first) throw std::out_of_range("lines past the block");
    return {block_.get(), reinterpret_cast<const char*>(block_.get() + count_),
            static_cast<uint32_t>(first), static_cast<uint32_t>(count)};
}

}  // namespace proctor
