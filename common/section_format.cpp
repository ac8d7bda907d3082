// SPDX-License-Identifier: MIT
#include "common/section_format.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "console/failure.h"
#include "console/screen.h"

namespace proctor {

namespace {
// Room for a screen row and then some: one allocation for nearly every line.
constexpr size_t kLineReserve = 96;
}  // namespace

uint8_t MemoryByteSource::readByte() {
    if (position_ >= bytes_.size()) throw Failure(err::kInputPastEnd);
    return static_cast<uint8_t>(bytes_[position_++]);
}

void SectionBudget::take(size_t bytes) {
    if (bytes > limits::kSectionBytes - held_) {
        throw Failure(err::kSubscript, "the section holds more than " +
                                           std::to_string(limits::kSectionBytes) + " bytes");
    }
    held_ += bytes;
}

namespace {

[[noreturn]] [[gnu::noinline]] void refuseLongLine() {
    throw Failure(err::kSubscript,
                  "a line longer than " + std::to_string(limits::kLineBytes) + " bytes");
}

// Refuses a line before it grows past its bound, so that nothing beyond
// the bound is ever allocated. Every byte of a section passes here: the
// refusal stays out of line.
inline void checkRoom(const std::string& line, size_t more) {
    if (more > limits::kLineBytes - line.size()) refuseLongLine();
}

}  // namespace

std::vector<std::string> readPhraseTable(ByteSource& source, SectionBudget& budget) {
    const int low = source.readByte();
    const int high = source.readByte();
    const int count = high * 256 + low;
    if (count > limits::kPhrases) throw Failure(err::kSubscript);
    std::vector<std::string> phrases(static_cast<size_t>(count));
    for (std::string& entry : phrases) {
        source.readByte();  // the lead byte carries nothing
        for (uint8_t b = source.readByte(); b != packed::kLineEnd; b = source.readByte()) {
            checkRoom(entry, 1);
            entry += static_cast<char>(b);
        }
        budget.take(entry.size());
    }
    return phrases;
}

namespace {

// Decodes one line into `line` (emptied first, its room kept).
void readPackedLineInto(ByteSource& source, const std::vector<std::string>& phrases,
                        std::string& line) {
    line.clear();
    for (;;) {
        const uint8_t b = source.readByte();
        if (b == packed::kSpaceRun) {
            const uint8_t count = source.readByte();
            checkRoom(line, count);
            line.append(count, ' ');
        } else if (b > packed::kSpaceRun) {
            const size_t entry = b - packed::kSpaceRun;
            if (entry <= phrases.size()) {
                checkRoom(line, phrases[entry - 1].size());
                line += phrases[entry - 1];
            }
        } else if (b == packed::kLineEnd) {
            return;
        } else {
            checkRoom(line, 1);
            line += static_cast<char>(b);
        }
    }
}

}  // namespace

std::string ReadPackedLine(ByteSource& source, const std::vector<std::string>& phrases) {
    std::string line;
    line.reserve(kLineReserve);
    readPackedLineInto(source, phrases, line);
    return line;
}

int numericLineValue(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) {
        negative = line[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > 32768) throw Failure(err::kOverflow);
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int16_t>::max()) throw Failure(err::kOverflow);
    return static_cast<int>(value);
}

namespace {

// Reads lines into `list` up to and including `marker`; a line beyond
// `capacity` stored lines is a subscript failure, never a longer list.
void readList(ByteSource& source, const std::vector<std::string>& phrases, std::string_view marker,
              int capacity, SectionBudget& budget, std::vector<std::string>& list) {
    // A section stays in memory while it runs: each line and each list is
    // kept at its own size (short lines in place), the decoding room reused.
    list.clear();
    std::string line;
    line.reserve(kLineReserve);
    for (;;) {
        readPackedLineInto(source, phrases, line);
        if (static_cast<int>(list.size()) >= capacity) throw Failure(err::kSubscript);
        budget.take(line.size());
        list.emplace_back(line);
        if (list.back() == marker) break;
    }
    list.shrink_to_fit();
}

}  // namespace

ItemRecord readItemRecord(ByteSource& source, const std::vector<std::string>& phrases,
                          SectionBudget& budget) {
    ItemRecord item;
    item.storedNumber = numericLineValue(ReadPackedLine(source, phrases));
    item.answerKey = numericLineValue(ReadPackedLine(source, phrases));
    item.category = numericLineValue(ReadPackedLine(source, phrases));
    item.infoCode = numericLineValue(ReadPackedLine(source, phrases));
    if (item.category < 0 || item.category > limits::kCategories) throw Failure(err::kSubscript);
    readList(source, phrases, kStemEnd, limits::kStemLines, budget, item.stem);
    readList(source, phrases, kChoicesEnd, limits::kChoiceLines, budget, item.choiceBlock);
    for (int c = 1; c <= limits::kChoices; ++c) {
        readList(source, phrases, kExplanationEnd, limits::kExplanationLines, budget,
                 item.explanations[c]);
    }
    return item;
}

SectionIndex readSectionIndex(TextReader& reader) {
    SectionIndex index;
    index.title = reader.readLine();
    index.itemCount = reader.readInteger();
    index.previousAttempted = reader.readInteger();
    index.previousCorrect = reader.readInteger();
    index.previousPercent = reader.readInteger();
    index.previousMinutes = reader.readLine();
    index.previousSeconds = reader.readLine();
    index.previousMode = reader.readLine();
    return index;
}

void writeSectionIndex(TextWriter& writer, const SectionIndex& index) {
    writer.writeRecord(index.title);
    writer.writeNumberTextRecord(index.itemCount);
    writer.writeNumberTextRecord(index.previousAttempted);
    writer.writeNumberTextRecord(index.previousCorrect);
    writer.writeNumberTextRecord(index.previousPercent);
    writer.writeRecord(index.previousMinutes);
    writer.writeRecord(index.previousSeconds);
    writer.writeRecord(index.previousMode);
}

SectionIndex freshSectionIndex(std::string title, int itemCount) {
    SectionIndex index;
    index.title = std::move(title);
    index.itemCount = itemCount;
    index.previousMinutes = numberForm(0);
    index.previousSeconds = numberForm(0);
    index.previousMode = "New";
    return index;
}

std::optional<std::string> packLine(std::string_view text,
                                    const std::vector<std::string>& phrases) {
    const size_t n = text.size();
    const size_t usable = std::min(phrases.size(), static_cast<size_t>(packed::kReferablePhrases));
    constexpr int kNone = std::numeric_limits<int>::max();
    // cost[i]: fewest bytes for text[i..]; step[i]: how it starts (0 a
    // literal byte, -k a run of k spaces, +e phrase entry e).
    std::vector<int> cost(n + 1, kNone);
    std::vector<int> step(n + 1, 0);
    cost[n] = 0;
    for (size_t i = n; i-- > 0;) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == packed::kLineEnd) return std::nullopt;
        if (c < packed::kSpaceRun && cost[i + 1] != kNone) {
            cost[i] = cost[i + 1] + 1;
            step[i] = 0;
        }
        if (c == ' ') {
            for (size_t k = 1; k <= 255 && i + k <= n && text[i + k - 1] == ' '; ++k) {
                if (cost[i + k] != kNone && cost[i + k] + 2 < cost[i]) {
                    cost[i] = cost[i + k] + 2;
                    step[i] = -static_cast<int>(k);
                }
            }
        }
        for (size_t e = 0; e < usable; ++e) {
            const std::string& p = phrases[e];
            if (p.empty() || p.size() > n - i || text.compare(i, p.size(), p) != 0) continue;
            if (cost[i + p.size()] != kNone && cost[i + p.size()] + 1 < cost[i]) {
                cost[i] = cost[i + p.size()] + 1;
                step[i] = static_cast<int>(e + 1);
            }
        }
    }
    if (cost[0] == kNone) return std::nullopt;
    std::string out;
    out.reserve(static_cast<size_t>(cost[0]) + 1);
    for (size_t i = 0; i < n;) {
        if (step[i] == 0) {
            out += text[i];
            ++i;
        } else if (step[i] < 0) {
            out += static_cast<char>(packed::kSpaceRun);
            out += static_cast<char>(-step[i]);
            i += static_cast<size_t>(-step[i]);
        } else {
            out += static_cast<char>(packed::kSpaceRun + step[i]);
            i += phrases[static_cast<size_t>(step[i] - 1)].size();
        }
    }
    out += static_cast<char>(packed::kLineEnd);
    return out;
}

namespace {

void appendPacked(std::string& out, std::string_view text, const std::vector<std::string>& phrases,
                  int itemNumber) {
    std::optional<std::string> bytes = packLine(text, phrases);
    if (!bytes) {
        throw std::invalid_argument("item " + std::to_string(itemNumber) +
                                    ": a line cannot be packed with this phrase table");
    }
    out += *bytes;
}

void appendList(std::string& out, const std::vector<std::string>& list, std::string_view marker,
                const std::vector<std::string>& phrases, int itemNumber) {
    // A marker before the end would end the list early for every reader.
    for (size_t i = 0; i < std::max<size_t>(list.size(), 1); ++i) {
        if (list.empty() || (list[i] == marker) != (i + 1 == list.size())) {
            throw std::invalid_argument("item " + std::to_string(itemNumber) +
                                        ": a list must end in \"" + std::string(marker) +
                                        "\" and hold it only there");
        }
    }
    for (const std::string& line : list) appendPacked(out, line, phrases, itemNumber);
}

}  // namespace

std::string packSectionData(const ItemBank& bank) {
    if (bank.phrases.size() > static_cast<size_t>(limits::kPhrases)) {
        throw std::invalid_argument("more than 382 phrase entries");
    }
    std::string out;
    out += static_cast<char>(bank.phrases.size() & 0xFF);
    out += static_cast<char>(bank.phrases.size() >> 8);
    for (const std::string& entry : bank.phrases) {
        if (entry.find(static_cast<char>(packed::kLineEnd)) != std::string::npos) {
            throw std::invalid_argument("a phrase entry holds a line end");
        }
        out += packed::kEntryLead;
        out += entry;
        out += static_cast<char>(packed::kLineEnd);
    }
    for (size_t k = 0; k < bank.items.size(); ++k) {
        const ItemRecord& item = bank.items[k];
        const int number = static_cast<int>(k + 1);
        for (int value : {item.storedNumber, item.answerKey, item.category, item.infoCode}) {
            appendPacked(out, std::to_string(value), bank.phrases, number);
        }
        appendList(out, item.stem, kStemEnd, bank.phrases, number);
        appendList(out, item.choiceBlock, kChoicesEnd, bank.phrases, number);
        for (int c = 1; c <= limits::kChoices; ++c) {
            appendList(out, item.explanations[c], kExplanationEnd, bank.phrases, number);
        }
    }
    return out;
}

}  // namespace proctor
