// SPDX-License-Identifier: MIT
#include "tools/itembank/source/item_source.h"

#include <charconv>
#include <stdexcept>

#include "common/section_format.h"
#include "console/cp437.h"
#include "tools/itembank/shared/cp437_text.h"

namespace itembank {

namespace {

constexpr std::string_view kTitleKey = "title:";
constexpr std::string_view kLetters = "ABCDE";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

enum class NumberRead { Whole, NotWhole, OutOfRange };

// A whole number in 16 bits (the programs' integers), nothing else on the line.
NumberRead readNumber(std::string_view text, int& value) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    long long wide = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), end, wide);
    if (text.empty() || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return NumberRead::NotWhole;
    if (ec != std::errc() || wide < -32768 || wide > 32767) return NumberRead::OutOfRange;
    value = static_cast<int>(wide);
    return NumberRead::Whole;
}

bool parseNumber(std::string_view text, int& value) {
    return readNumber(text, value) == NumberRead::Whole;
}

// The message for a number line that is not a 16-bit whole number.
std::string numberFault(const std::string& what, std::string_view text, NumberRead read) {
    const std::string quoted = what + " \"" + std::string(text) + "\"";
    if (read == NumberRead::OutOfRange) return quoted + " is out of range: -32768 to 32767";
    return quoted + " is not a whole number";
}

class Parser {
  public:
    Parser(const std::string& file, Diagnostics& diagnostics)
        : file_(file), diagnostics_(diagnostics) {
        source_.file = file;
    }

    SectionSource parse(std::string_view text) {
        const TextLines lines = splitLines(text);
        for (size_t i = 0; i < lines.lines.size(); ++i) {
            line_ = static_cast<int>(i + 1);
            take(lines.lines[i]);
        }
        finishItem();
        if (source_.sectionLine == 0) error(0, "no \"section N\" line");
        if (source_.titleLine == 0) error(0, "no \"title:\" line");
        return std::move(source_);
    }

  private:
    void error(int line, std::string message) {
        diagnostics_.error(file_, line, std::move(message));
    }
    void error(std::string message) { error(line_, std::move(message)); }

    void take(std::string_view line) {
        if (!line.empty() && line.front() == '|') {
            if (block_ == nullptr) {
                error("text line outside a block (stem:, choices: or explain X:)");
                return;
            }
            std::string text;
            text.reserve(line.size() - 1);
            toCp437(line.substr(1), TextUse::ItemLine, file_, line_, diagnostics_, text);
            block_->lines.push_back(std::move(text));
            block_->sourceLines.push_back(line_);
            return;
        }
        block_ = nullptr;
        const std::string_view trimmed = trim(line);
        if (trimmed.empty() || trimmed.front() == '#') return;
        if (line.substr(0, kTitleKey.size()) == kTitleKey) {
            takeTitle(line.substr(kTitleKey.size()));
            return;
        }
        std::string_view directive = line;
        const size_t comment = directive.find('#');
        if (comment != std::string_view::npos) directive = directive.substr(0, comment);
        directive = trim(directive);
        const size_t split = directive.find_first_of(" \t:");
        const std::string_view word = directive.substr(0, split);
        std::string_view rest = split == std::string_view::npos ? "" : directive.substr(split);
        const bool colon = !rest.empty() && rest.front() == ':';
        if (colon) rest.remove_prefix(1);
        rest = trim(rest);

        if (!colon && word == "section") return takeSection(rest);
        if (!colon && word == "item") return takeItem(rest);
        if (colon && word == "key") return takeKey(rest);
        if (colon && word == "category") {
            SourceItem& it = item();
            return takeField(rest, "category", it.category, it.categoryLine);
        }
        if (colon && word == "info") {
            SourceItem& it = item();
            return takeField(rest, "info", it.infoCode, it.infoLine);
        }
        if (colon && rest.empty() && word == "stem") return openBlock(item().stem, "stem:");
        if (colon && rest.empty() && word == "choices")
            return openBlock(item().choices, "choices:");
        if (!colon && word == "explain") return takeExplain(rest);
        error("unknown line \"" + std::string(trimmed) + "\"");
    }

    void takeTitle(std::string_view rest) {
        if (source_.titleLine != 0) {
            error("second title: line (the first is at line " + std::to_string(source_.titleLine) +
                  ")");
            return;
        }
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        source_.titleLine = line_;
        toCp437(rest, TextUse::DosLine, file_, line_, diagnostics_, source_.title);
    }

    void takeSection(std::string_view rest) {
        int number = 0;
        if (source_.sectionLine != 0) {
            error("second section line (the first is at line " +
                  std::to_string(source_.sectionLine) + ")");
        } else if (!source_.items.empty() || inItem_) {
            error("the section line must come before the items");
        } else if (!parseNumber(rest, number) || number < 1 || number > 10) {
            error("section number \"" + std::string(rest) + "\" is not 1-10");
            source_.sectionLine = line_;
        } else {
            source_.section = number;
            source_.sectionLine = line_;
        }
    }

    void takeItem(std::string_view rest) {
        finishItem();
        inItem_ = true;
        current_ = SourceItem{};
        current_.line = line_;
        if (const NumberRead read = readNumber(rest, current_.storedNumber);
            read != NumberRead::Whole) {
            error(numberFault("item number", rest, read));
        }
    }

    SourceItem& item() {
        if (!inItem_) {
            error("this line belongs to an item: put \"item N\" before it");
            scratch_ = SourceItem{};
            return scratch_;
        }
        return current_;
    }

    void takeKey(std::string_view rest) {
        SourceItem& it = item();
        if (it.keyLine != 0) return duplicate("key:", it.keyLine);
        it.keyLine = line_;
        const size_t letter = rest.size() == 1 ? kLetters.find(rest.front()) : std::string::npos;
        if (letter == std::string_view::npos) {
            error("key \"" + std::string(rest) + "\" is not one of A, B, C, D, E");
            return;
        }
        it.answerKey = static_cast<int>(letter) + 1;
    }

    void takeField(std::string_view rest, const char* name, int& value, int& fieldLine) {
        if (fieldLine != 0) return duplicate(std::string(name) + ":", fieldLine);
        fieldLine = line_;
        if (const NumberRead read = readNumber(rest, value); read != NumberRead::Whole) {
            error(numberFault(name, rest, read));
        }
    }

    void takeExplain(std::string_view rest) {
        const size_t letter =
            rest.size() == 2 && rest[1] == ':' ? kLetters.find(rest.front()) : std::string::npos;
        if (letter == std::string_view::npos) {
            error("expected \"explain A:\" ... \"explain E:\"");
            return;
        }
        openBlock(item().explanations[letter + 1], "explain " + std::string(1, rest.front()) + ":");
    }

    void openBlock(SourceBlock& block, const std::string& name) {
        if (block.headerLine != 0) return duplicate(name, block.headerLine);
        block.headerLine = line_;
        block_ = &block;
    }

    void duplicate(const std::string& what, int first) {
        error("second " + what + " in this item (the first is at line " + std::to_string(first) +
              ")");
    }

    void finishItem() {
        if (!inItem_) return;
        if (current_.keyLine == 0) error(current_.line, "item has no key: line");
        if (current_.categoryLine == 0) error(current_.line, "item has no category: line");
        source_.items.push_back(std::move(current_));
        inItem_ = false;
    }

    const std::string& file_;
    Diagnostics& diagnostics_;
    SectionSource source_;
    SourceItem current_;
    SourceItem scratch_;
    bool inItem_ = false;
    SourceBlock* block_ = nullptr;
    int line_ = 0;
};

std::vector<std::string> closed(const SourceBlock& block, std::string_view marker) {
    std::vector<std::string> lines = block.lines;
    lines.emplace_back(marker);
    return lines;
}

// The lines of a stored list before its marker.
void writeBlock(std::string& out, const std::string& header, const std::vector<std::string>& list,
                std::string_view marker) {
    out += header + "\n";
    for (const std::string& line : list) {
        if (line == marker) break;
        out += "|" + proctor::cp437ToUtf8(line) + "\n";
    }
}

}  // namespace

SectionSource parseItemSource(const std::string& file, std::string_view text,
                              Diagnostics& diagnostics) {
    return Parser(file, diagnostics).parse(text);
}

proctor::ItemRecord toItemRecord(const SourceItem& item) {
    proctor::ItemRecord record;
    record.storedNumber = item.storedNumber;
    record.answerKey = item.answerKey;
    record.category = item.category;
    record.infoCode = item.infoCode;
    record.stem = closed(item.stem, proctor::kStemEnd);
    record.choiceBlock = closed(item.choices, proctor::kChoicesEnd);
    for (int c = 1; c <= proctor::limits::kChoices; ++c) {
        record.explanations[c] = closed(item.explanations[c], proctor::kExplanationEnd);
    }
    return record;
}

std::string writeItemSource(int section, const std::string& title,
                            const std::vector<proctor::ItemRecord>& items) {
    std::string out = "section " + std::to_string(section) + "\n";
    out += "title: " + proctor::cp437ToUtf8(title) + "\n";
    for (size_t k = 0; k < items.size(); ++k) {
        const proctor::ItemRecord& item = items[k];
        if (item.answerKey < 1 || item.answerKey > 5) {
            throw std::invalid_argument("item " + std::to_string(k + 1) + ": answer key " +
                                        std::to_string(item.answerKey) + " is not A-E");
        }
        out += "\nitem " + std::to_string(item.storedNumber) + "\n";
        out += "key: " + std::string(1, kLetters[static_cast<size_t>(item.answerKey - 1)]) + "\n";
        out += "category: " + std::to_string(item.category) + "\n";
        if (item.infoCode != 0) out += "info: " + std::to_string(item.infoCode) + "\n";
        writeBlock(out, "stem:", item.stem, proctor::kStemEnd);
        writeBlock(out, "choices:", item.choiceBlock, proctor::kChoicesEnd);
        for (int c = 1; c <= proctor::limits::kChoices; ++c) {
            writeBlock(out, "explain " + std::string(1, kLetters[static_cast<size_t>(c - 1)]) + ":",
                       item.explanations[c], proctor::kExplanationEnd);
        }
    }
    return out;
}

}  // namespace itembank
