// SPDX-License-Identifier: MIT
#pragma once
// The two files of a section: the index SECTIDX.d (eight CR LF lines) and
// the packed data SECTDAT.d (a phrase table, then every item as packed
// lines ending in a single LF). The engine reads them; the authoring tool
// reads and writes them. Both go through this one place.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/item_bank.h"
#include "common/line_block.h"
#include "console/files.h"

namespace proctor {

// Where packed bytes come from: the data file, or memory (the tool, tests,
// fuzzers). readByte() is failure 62 when no byte remains.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual uint8_t readByte() = 0;
};

class FileByteSource : public ByteSource {
  public:
    explicit FileByteSource(ByteReader& reader) : reader_(reader) {}
    uint8_t readByte() override { return reader_.readByte(); }

  private:
    ByteReader& reader_;
};

class MemoryByteSource : public ByteSource {
  public:
    explicit MemoryByteSource(std::string bytes) : bytes_(std::move(bytes)) {}
    uint8_t readByte() override;
    bool atEnd() const { return position_ >= bytes_.size(); }

  private:
    std::string bytes_;
    size_t position_ = 0;
};

namespace packed {
constexpr uint8_t kLineEnd = 10;
constexpr uint8_t kSpaceRun = 128;     // the next byte is a count of spaces
constexpr uint8_t kFirstPhrase = 129;  // code c stands for entry c - 128
constexpr int kReferablePhrases = 127;
// Written before each phrase entry; readers skip it.
constexpr char kEntryLead = '*';
}  // namespace packed

// Closing lines of the lists of an item.
inline constexpr std::string_view kStemEnd = "$";
inline constexpr std::string_view kChoicesEnd = "$$";
inline constexpr std::string_view kExplanationEnd = "$";

// The bytes a section holds in memory, counted as it loads: a few bytes of
// file can stand for a great many of text, so past limits::kSectionBytes
// the load is failure 9, as a full table is.
class SectionBudget {
  public:
    void take(size_t bytes);

  private:
    size_t held_ = 0;
};

// The phrase table at the start of SECTDAT.d: a two-byte count (low byte
// first), then each entry as a skipped byte, its text and LF. More than
// 382 entries, or an entry beyond limits::kLineBytes, is failure 9.
std::vector<std::string> readPhraseTable(ByteSource& source, SectionBudget& budget);
// The same table as one buffer, entry i at [i - 1].
TextLines readPhraseLines(ByteSource& source, SectionBudget& budget);

// The next packed line expanded, without its LF: 128 n gives n spaces,
// 129-255 give a phrase entry (empty when that entry was not loaded),
// every other byte stands for itself. A line that would grow beyond
// limits::kLineBytes is failure 9 before it does.
std::string ReadPackedLine(ByteSource& source, const std::vector<std::string>& phrases);

// The number at the start of a line: leading spaces skipped, an optional
// sign and digits; no number gives 0. Failure 6 outside 16 bits.
int numericLineValue(std::string_view line);

// One item record: four numeric lines, the stem up to "$", the choice
// block up to "$$", five explanations each up to "$", the markers kept.
// A list longer than its table, a category outside 0-45 or lines beyond
// what `budget` has left is failure 9.
ItemRecord readItemRecord(ByteSource& source, const std::vector<std::string>& phrases,
                          SectionBudget& budget);

// One item record as read, its lines one after the other: list L (0 the
// stem, 1 the choice block, 2-6 the explanations A-E) is its lines
// listStart[L] up to listStart[L + 1].
struct ItemLines {
    static constexpr int kLists = 2 + limits::kChoices;
    int storedNumber = 0;
    int answerKey = 0;
    int category = 0;
    int infoCode = 0;
    TextLines lines;
    std::array<uint8_t, kLists + 1> listStart{};
};
// readItemRecord into `item`, which keeps its room from the item before:
// the same lines, the same failures.
void readItemLines(ByteSource& source, const std::vector<std::string>& phrases,
                   SectionBudget& budget, ItemLines& item);
void readItemLines(ByteSource& source, const TextLines& phrases, SectionBudget& budget,
                   ItemLines& item);
// Its lists as ItemRecord holds them.
ItemRecord itemRecordOf(const ItemLines& item);
// An ItemRecord's lists one after the other; failure 9 for more lines than
// an item holds.
ItemLines itemLinesOf(const ItemRecord& record);

// The eight lines of SECTIDX.d; anything after them is not read.
SectionIndex readSectionIndex(TextReader& reader);
// The index in the line forms the engine rewrites it in: title, four
// number texts (" 25"), the minutes and seconds lines and the mode as
// stored.
void writeSectionIndex(TextWriter& writer, const SectionIndex& index);
// The index of a section never taken: `itemCount` items, zeros, "New".
SectionIndex freshSectionIndex(std::string title, int itemCount);

// Packs one line with `phrases` (codes only for entries 1-127) in the
// fewest bytes, LF included. Nothing when the line cannot be packed: a
// byte from 128 up that no entry covers, or a LF in the text.
std::optional<std::string> packLine(std::string_view text, const std::vector<std::string>& phrases);

// The whole SECTDAT.d of `bank`: its phrase table and its items, each list
// ending in its marker as stored. Throws std::invalid_argument naming the
// item when a line cannot be packed or a list does not end in its marker.
std::string packSectionData(const ItemBank& bank);

}  // namespace proctor
