// SPDX-License-Identifier: MIT
#pragma once
// Lines kept in one allocation of exactly their size: where each line
// ends, then their bytes one after the other. A section stays in memory
// while its test runs, and a string a line would cost it more than its
// text.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace proctor {

// Lines as they are read: their bytes one after the other in `text`,
// line i ending at ends[i].
struct TextLines {
    std::string text;
    std::vector<uint32_t> ends;

    size_t size() const { return ends.size(); }
    std::string_view operator[](size_t i) const {
        const uint32_t start = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(start, ends[i] - start);
    }
    // The next line's bytes go on the end of `text`: it ends there.
    void endLine() { ends.push_back(static_cast<uint32_t>(text.size())); }
};

// Some consecutive lines of a block, as views of its bytes.
class LineList {
  public:
    class Iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        Iterator() = default;
        std::string_view operator*() const { return (*list_)[index_]; }
        Iterator& operator++() {
            ++index_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

      private:
        friend class LineList;
        Iterator(const LineList* list, size_t index) : list_(list), index_(index) {}
        const LineList* list_ = nullptr;
        size_t index_ = 0;
    };

    LineList() = default;
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Line `i` (from 0) of the list; i < size().
    std::string_view operator[](size_t i) const {
        const size_t line = first_ + i;
        const uint32_t start = line == 0 ? 0 : ends_[line - 1];
        return {text_ + start, ends_[line] - start};
    }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count_}; }

  private:
    friend class LineBlock;
    LineList(const uint32_t* ends, const char* text, uint32_t first, uint32_t count)
        : ends_(ends), text_(text), first_(first), count_(count) {}
    const uint32_t* ends_ = nullptr;  // of the whole block
    const char* text_ = nullptr;
    uint32_t first_ = 0;
    uint32_t count_ = 0;
};

class LineBlock {
  public:
    LineBlock() = default;
    // A copy of `lines`, exactly as long as they are.
    explicit LineBlock(const TextLines& lines);

    size_t size() const { return count_; }
    std::string_view operator[](size_t i) const { return all()[i]; }
    // Lines [first, first + count), within the block.
    LineList lines(size_t first, size_t count) const;
    LineList all() const { return lines(0, count_); }

  private:
    // The ends, then the bytes: one allocation, words for the ends' sake.
    std::unique_ptr<uint32_t[]> block_;
    uint32_t count_ = 0;
};

}  // namespace proctor
