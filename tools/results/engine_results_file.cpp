// SPDX-License-Identifier: MIT
#include "tools/results/engine_results_file.h"

#include <optional>

namespace results {

namespace {

using proctor::ResultsTable;

// The bytes left to read, the loader's field input over them.
class Fields {
  public:
    explicit Fields(std::string_view bytes) : rest_(bytes) {}

    bool atEnd() const { return rest_.empty(); }

    // A whole number of one to five digits, maybe after a minus, with its
    // field's end taken; none for anything else.
    std::optional<int> number() {
        while (!rest_.empty() && (next() == ' ' || next() == '\r' || next() == '\n')) skip();
        if (rest_.empty()) return std::nullopt;
        const bool negative = next() == '-';
        if (negative) skip();
        int value = 0;
        int digits = 0;
        while (!rest_.empty() && next() >= '0' && next() <= '9') {
            if (++digits > 5) return std::nullopt;
            value = value * 10 + (next() - '0');
            skip();
        }
        if (digits == 0 || value > (negative ? 32768 : 32767)) return std::nullopt;
        while (!rest_.empty() && next() == ' ') skip();
        if (!takeFieldEnd()) return std::nullopt;
        return negative ? -value : value;
    }

    // A text field up to its comma or line end, which it takes; false at
    // the end of the bytes or for a field near the loader's line bound.
    bool field() {
        if (rest_.empty()) return false;
        size_t length = 0;
        while (length < rest_.size() && rest_[length] != ',' && rest_[length] != '\r' &&
               rest_[length] != '\n')
            ++length;
        if (length >= 1024) return false;
        rest_.remove_prefix(length);
        if (!rest_.empty()) takeFieldEnd();
        return true;
    }

  private:
    char next() const { return rest_.front(); }
    void skip() { rest_.remove_prefix(1); }

    // A comma, CR LF, CR or LF; or the end of the bytes.
    bool takeFieldEnd() {
        if (rest_.empty()) return true;
        if (next() == ',' || next() == '\n') {
            skip();
            return true;
        }
        if (next() != '\r') return false;
        skip();
        if (!rest_.empty() && next() == '\n') skip();
        return true;
    }

    std::string_view rest_;
};

}  // namespace

bool readEngineResults(std::string_view bytes, int section, ResultsTable& table) {
    if (section < 1 || section > ResultsTable::kMaxSections) return false;
    if (table.categoryCount < 0 || table.categoryCount > ResultsTable::kMaxCategories) return false;
    // The loader stops at the mark, and so would every reader of the file.
    if (bytes.find('\x1a') != std::string_view::npos) return false;
    const auto s = static_cast<size_t>(section);
    Fields in(bytes);
    for (int c = 1; c <= table.categoryCount; ++c) {
        const std::optional<int> right = in.number();
        if (!right) return false;
        const std::optional<int> total = in.number();
        if (!total) return false;
        table.correct[s][static_cast<size_t>(c)] = *right;
        table.items[s][static_cast<size_t>(c)] = *total;
        table.sectionCorrect[s] += *right;
        table.sectionItems[s] += *total;
    }
    if (!in.field()) return false;  // the separator; its text is not looked at
    for (size_t k = 1; !in.atEnd(); ++k) {
        if (k > static_cast<size_t>(ResultsTable::kMaxMissed)) return false;
        const std::optional<int> item = in.number();
        if (!item) return false;
        table.missed[s][k] = *item;
    }
    return true;
}

}  // namespace results
