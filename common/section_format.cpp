// SPDX-License-Identifier: MIT
#include "common/section_format.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "console/failure.h"
#include "console/screen.h"

namespace proctor {

namespace {
// Room for a screen row and then some: one allocation for nearly every line.
constexpr size_t kLineReserve = 96;
// Room for the text of most items, kept from item to item while a section
// loads, and for a phrase entry: what a section's lines take as it loads.
constexpr size_t kItemTextReserve = 1024;
constexpr size_t kPhraseReserve = 16;
constexpr size_t kItemLines =
    limits::kStemLines + limits::kChoiceLines + limits::kChoices * limits::kExplanationLines;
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

// Refuses a line (the bytes of `text` from `lineStart` on) before it grows
// past its bound, so that nothing beyond the bound is ever allocated. Every
// byte of a section passes here: the refusal stays out of line.
inline void checkRoom(const std::string& text, size_t lineStart, size_t more) {
    if (more > limits::kLineBytes - (text.size() - lineStart)) refuseLongLine();
}

size_t phraseCount(ByteSource& source) {
    const int low = source.readByte();
    const int high = source.readByte();
    const int count = high * 256 + low;
    if (count > limits::kPhrases) throw Failure(err::kSubscript);
    return static_cast<size_t>(count);
}

}  // namespace

std::vector<std::string> readPhraseTable(ByteSource& source, SectionBudget& budget) {
    const TextLines table = readPhraseLines(source, budget);
    std::vector<std::string> phrases;
    phrases.reserve(table.size());
    for (size_t e = 0; e < table.size(); ++e) phrases.emplace_back(table[e]);
    return phrases;
}

TextLines readPhraseLines(ByteSource& source, SectionBudget& budget) {
    const size_t count = phraseCount(source);
    TextLines table;
    table.text.reserve(count * kPhraseReserve);
    table.ends.reserve(count);
    for (size_t e = 0; e < count; ++e) {
        const size_t start = table.text.size();
        source.readByte();  // the lead byte carries nothing
        for (uint8_t b = source.readByte(); b != packed::kLineEnd; b = source.readByte()) {
            checkRoom(table.text, start, 1);
            table.text += static_cast<char>(b);
        }
        budget.take(table.text.size() - start);
        table.endLine();
    }
    return table;
}

namespace {

std::string_view entryText(const std::vector<std::string>& phrases, size_t i) {
    return phrases[i];
}
std::string_view entryText(const TextLines& phrases, size_t i) {
    return phrases[i];
}

// Decodes one line onto the end of `text` (the line starts at `lineStart`).
template <class Phrases>
void appendPackedLine(ByteSource& source, const Phrases& phrases, std::string& text,
                      size_t lineStart) {
    for (;;) {
        const uint8_t b = source.readByte();
        if (b == packed::kSpaceRun) {
            const uint8_t count = source.readByte();
            checkRoom(text, lineStart, count);
            text.append(count, ' ');
        } else if (b > packed::kSpaceRun) {
            const size_t entry = b - packed::kSpaceRun;
            if (entry <= phrases.size()) {
                const std::string_view p = entryText(phrases, entry - 1);
                checkRoom(text, lineStart, p.size());
                text += p;
            }
        } else if (b == packed::kLineEnd) {
            return;
        } else {
            checkRoom(text, lineStart, 1);
            text += static_cast<char>(b);
        }
    }
}

// The number a line stands for, decoded on the end of `text` and taken
// off it again.
template <class Phrases>
int readNumericLine(ByteSource& source, const Phrases& phrases, std::string& text) {
    const size_t start = text.size();
    appendPackedLine(source, phrases, text, start);
    const int value = numericLineValue(std::string_view(text).substr(start));
    text.resize(start);
    return value;
}

// Reads lines onto `item` up to and including `marker`; a line beyond
// `capacity` lines in the list is a subscript failure, never a longer list.
template <class Phrases>
void readList(ByteSource& source, const Phrases& phrases, std::string_view marker, int capacity,
              SectionBudget& budget, ItemLines& item) {
    const size_t first = item.lines.ends.size();
    for (;;) {
        const size_t start = item.lines.text.size();
        appendPackedLine(source, phrases, item.lines.text, start);
        if (item.lines.ends.size() - first >= static_cast<size_t>(capacity))
            throw Failure(err::kSubscript);
        budget.take(item.lines.text.size() - start);
        item.lines.endLine();
        if (std::string_view(item.lines.text).substr(start) == marker) break;
    }
}

template <class Phrases>
void readItem(ByteSource& source, const Phrases& phrases, SectionBudget& budget, ItemLines& item) {
    item.lines.text.clear();
    item.lines.ends.clear();
    // A section loads item after item into the same room.
    item.lines.text.reserve(kItemTextReserve);
    item.lines.ends.reserve(kItemLines);
    item.storedNumber = readNumericLine(source, phrases, item.lines.text);
    item.answerKey = readNumericLine(source, phrases, item.lines.text);
    item.category = readNumericLine(source, phrases, item.lines.text);
    item.infoCode = readNumericLine(source, phrases, item.lines.text);
    if (item.category < 0 || item.category > limits::kCategories) throw Failure(err::kSubscript);
    item.listStart[0] = 0;
    readList(source, phrases, kStemEnd, limits::kStemLines, budget, item);
    item.listStart[1] = static_cast<uint8_t>(item.lines.ends.size());
    readList(source, phrases, kChoicesEnd, limits::kChoiceLines, budget, item);
    for (int c = 1; c <= limits::kChoices; ++c) {
        item.listStart[static_cast<size_t>(c + 1)] = static_cast<uint8_t>(item.lines.ends.size());
        readList(source, phrases, kExplanationEnd, limits::kExplanationLines, budget, item);
    }
    item.listStart[ItemLines::kLists] = static_cast<uint8_t>(item.lines.ends.size());
}

}  // namespace

std::string ReadPackedLine(ByteSource& source, const std::vector<std::string>& phrases) {
    std::string line;
    line.reserve(kLineReserve);
    appendPackedLine(source, phrases, line, 0);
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

void readItemLines(ByteSource& source, const std::vector<std::string>& phrases,
                   SectionBudget& budget, ItemLines& item) {
    readItem(source, phrases, budget, item);
}

void readItemLines(ByteSource& source, const TextLines& phrases, SectionBudget& budget,
                   ItemLines& item) {
    readItem(source, phrases, budget, item);
}

namespace {

// A record's lists in the order an item's lines hold them: the stem, the
// choices, then each choice's explanation.
template <typename Record>
auto listsOf(Record& record) {
    std::array<decltype(&record.stem), ItemLines::kLists> lists{&record.stem, &record.choiceBlock};
    for (int c = 1; c <= limits::kChoices; ++c) lists[c + 1] = &record.explanations[c];
    return lists;
}

}  // namespace

ItemRecord itemRecordOf(const ItemLines& item) {
    ItemRecord record;
    record.storedNumber = item.storedNumber;
    record.answerKey = item.answerKey;
    record.category = item.category;
    record.infoCode = item.infoCode;
    const auto lists = listsOf(record);
    for (size_t list = 0; list < ItemLines::kLists; ++list) {
        const size_t first = item.listStart[list];
        const size_t last = item.listStart[list + 1];
        lists[list]->reserve(last - first);
        for (size_t i = first; i < last; ++i) lists[list]->emplace_back(item.lines[i]);
    }
    return record;
}

ItemLines itemLinesOf(const ItemRecord& record) {
    ItemLines item;
    item.storedNumber = record.storedNumber;
    item.answerKey = record.answerKey;
    item.category = record.category;
    item.infoCode = record.infoCode;
    const auto lists = listsOf(record);
    for (size_t list = 0; list < ItemLines::kLists; ++list) {
        if (item.lines.ends.size() + lists[list]->size() > std::numeric_limits<uint8_t>::max())
            throw Failure(err::kSubscript);
        item.listStart[list] = static_cast<uint8_t>(item.lines.ends.size());
        for (const std::string& line : *lists[list]) {
            item.lines.text += line;
            item.lines.endLine();
        }
    }
    item.listStart[ItemLines::kLists] = static_cast<uint8_t>(item.lines.ends.size());
    return item;
}

ItemRecord readItemRecord(ByteSource& source, const std::vector<std::string>& phrases,
                          SectionBudget& budget) {
    ItemLines item;
    readItem(source, phrases, budget, item);
    return itemRecordOf(item);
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

namespace {

// The entries that can be referred to, by their first byte, each byte's in
// table order: a position is tried only against the entries that can start
// there, and the earliest of equally short choices still wins.
class PhraseLookup {
  public:
    explicit PhraseLookup(const std::vector<std::string>& phrases) : phrases_(phrases) {
        const size_t usable =
            std::min(phrases.size(), static_cast<size_t>(packed::kReferablePhrases));
        for (size_t e = 0; e < usable; ++e) {
            if (!phrases[e].empty())
                byFirst_[static_cast<uint8_t>(phrases[e][0])].push_back(static_cast<uint8_t>(e));
        }
    }
    const std::vector<uint8_t>& startingWith(uint8_t c) const { return byFirst_[c]; }
    const std::string& entry(size_t e) const { return phrases_[e]; }

  private:
    const std::vector<std::string>& phrases_;
    std::array<std::vector<uint8_t>, 256> byFirst_;
};

// The fewest bytes for each line, its LF included, appended to `out`; false
// when it cannot be packed. `cost` and `step` are kept between lines so that
// a section's lines share their room.
bool appendPackedLine(std::string& out, std::string_view text, const PhraseLookup& lookup,
                      std::vector<int>& cost, std::vector<int>& step, std::vector<size_t>& window) {
    const size_t n = text.size();
    constexpr int kNone = std::numeric_limits<int>::max();
    // cost[i]: fewest bytes for text[i..]; step[i]: how it starts (0 a
    // literal byte, -k a run of k spaces, +e phrase entry e).
    cost.assign(n + 1, kNone);
    step.assign(n + 1, 0);
    cost[n] = 0;
    // Where a run of spaces may end, nearest first among the cheapest: the
    // positions still in reach from `oldest` on.
    window.clear();
    size_t oldest = 0;
    for (size_t i = n; i-- > 0;) {
        const auto c = static_cast<uint8_t>(text[i]);
        if (c == packed::kLineEnd) return false;
        if (c < packed::kSpaceRun && cost[i + 1] != kNone) {
            cost[i] = cost[i + 1] + 1;
            step[i] = 0;
        }
        if (c != ' ') {
            window.clear();
            oldest = 0;
        } else {
            // A run of k spaces (up to 255) ends where the line's run of
            // spaces does or sooner: the cheapest place to go on from, the
            // nearest of equals, out of the positions in reach, kept as
            // the window slides instead of tried one by one.
            const size_t next = i + 1;
            while (window.size() > oldest && cost[window.back()] >= cost[next]) window.pop_back();
            window.push_back(next);
            while (window[oldest] > i + 255) ++oldest;
            const size_t best = window[oldest];
            if (cost[best] != kNone && cost[best] + 2 < cost[i]) {
                cost[i] = cost[best] + 2;
                step[i] = -static_cast<int>(best - i);
            }
        }
        for (const uint8_t e : lookup.startingWith(c)) {
            const std::string& p = lookup.entry(e);
            // The second byte first: most entries part from the text there.
            if (p.size() > n - i || (p.size() > 1 && p[1] != text[i + 1]) ||
                text.compare(i, p.size(), p) != 0) {
                continue;
            }
            if (cost[i + p.size()] != kNone && cost[i + p.size()] + 1 < cost[i]) {
                cost[i] = cost[i + p.size()] + 1;
                step[i] = static_cast<int>(e + 1);
            }
        }
    }
    if (cost[0] == kNone) return false;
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
            i += lookup.entry(static_cast<size_t>(step[i] - 1)).size();
        }
    }
    out += static_cast<char>(packed::kLineEnd);
    return true;
}

// A section's lines packed with one table.
class SectionPacker {
  public:
    explicit SectionPacker(const std::vector<std::string>& phrases) : lookup_(phrases) {}

    void append(std::string& out, std::string_view text, int itemNumber) {
        if (!appendPackedLine(out, text, lookup_, cost_, step_, window_)) {
            throw std::invalid_argument("item " + std::to_string(itemNumber) +
                                        ": a line cannot be packed with this phrase table");
        }
    }

    void appendList(std::string& out, const std::vector<std::string>& list, std::string_view marker,
                    int itemNumber) {
        // A marker before the end would end the list early for every reader.
        for (size_t i = 0; i < std::max<size_t>(list.size(), 1); ++i) {
            if (list.empty() || (list[i] == marker) != (i + 1 == list.size())) {
                throw std::invalid_argument("item " + std::to_string(itemNumber) +
                                            ": a list must end in \"" + std::string(marker) +
                                            "\" and hold it only there");
            }
        }
        for (const std::string& line : list) append(out, line, itemNumber);
    }

  private:
    PhraseLookup lookup_;
    std::vector<int> cost_, step_;
    std::vector<size_t> window_;
};

}  // namespace

std::optional<std::string> packLine(std::string_view text,
                                    const std::vector<std::string>& phrases) {
    std::string out;
    std::vector<int> cost, step;
    std::vector<size_t> window;
    if (!appendPackedLine(out, text, PhraseLookup(phrases), cost, step, window)) {
        return std::nullopt;
    }
    return out;
}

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
    SectionPacker packer(bank.phrases);
    for (size_t k = 0; k < bank.items.size(); ++k) {
        const ItemRecord& item = bank.items[k];
        const int number = static_cast<int>(k + 1);
        for (int value : {item.storedNumber, item.answerKey, item.category, item.infoCode}) {
            packer.append(out, std::to_string(value), number);
        }
        packer.appendList(out, item.stem, kStemEnd, number);
        packer.appendList(out, item.choiceBlock, kChoicesEnd, number);
        for (int c = 1; c <= limits::kChoices; ++c) {
            packer.appendList(out, item.explanations[c], kExplanationEnd, number);
        }
    }
    return out;
}

}  // namespace proctor
