// SPDX-License-Identifier: MIT
#pragma once
// Small numbers for the texts counted while a phrase table is chosen, so
// that counts and flags sit in plain vectors. A text is held as a view: its
// bytes must stay where they are for as long as the ids are used.

#include <cstdint>
#include <string_view>
#include <vector>

namespace itembank {

class TextIds {
  public:
    // The id of `text`, a fresh one (the next number) when it is new.
    uint32_t idOf(std::string_view text);
    std::string_view text(uint32_t id) const { return texts_[id]; }
    size_t size() const { return texts_.size(); }

  private:
    void grow();

    std::vector<std::string_view> texts_;
    std::vector<uint32_t> hashes_;  // by id
    std::vector<uint32_t> slots_;   // id + 1, or 0 where empty
};

}  // namespace itembank
