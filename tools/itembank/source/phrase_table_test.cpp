// SPDX-License-Identifier: MIT
#include "tools/itembank/source/phrase_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/section_format.h"

namespace itembank {
namespace {

// Runs choosePhrases on small made-up texts and judges its entries by what proctor::packLine and
// ReadPackedLine make of them. One mixed text serves both the round trip and the size check; the
// other tests build their own lines. packedSize uses each packLine result without asking whether
// there is one, so it may be given only entries that cover the bytes from 128 up in its lines.
size_t packedSize(const std::vector<std::string>& lines, const std::vector<std::string>& phrases) {
    size_t size = 0;
    for (const std::string& line : lines) size += proctor::packLine(line, phrases)->size();
    return size;
}

std::vector<std::string> sampleText() {
    std::vector<std::string> lines;
    // Four lines a round, 160 in all: prose, box drawing, an accented word among runs of spaces,
    // and a lone "$".
    for (int i = 0; i < 40; ++i) {
        lines.push_back("No. The answer is not the one that the passage gives for item " +
                        std::to_string(i) + ".");
        lines.push_back("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xBB");
        lines.push_back("\xBA caf\x82  \xBA  " + std::to_string(i * 7) + "   \xBA");
        lines.push_back("$");
    }
    return lines;
}

TEST(PhraseTable, EveryLinePacksAndDecodesToItsText) {
    const std::vector<std::string> lines = sampleText();
    const std::optional<std::vector<std::string>> phrases = choosePhrases(lines);
    ASSERT_TRUE(phrases);
    EXPECT_LE(phrases->size(), 127u);
    std::string file;
    for (const std::string& line : lines) {
        const std::optional<std::string> packed = proctor::packLine(line, *phrases);
        ASSERT_TRUE(packed) << line;
        file += *packed;
    }
    // The packed lines stand end to end with nothing between them, so reading them back also shows
    // that each one marks its own end.
    proctor::MemoryByteSource source(file);
    for (const std::string& line : lines) {
        EXPECT_EQ(proctor::ReadPackedLine(source, *phrases), line);
    }
    EXPECT_TRUE(source.atEnd());
}

TEST(PhraseTable, FrequentWordsMakeTheFileSmall) {
    const std::vector<std::string> lines = sampleText();
    const std::vector<std::string> phrases = *choosePhrases(lines);
    size_t raw = 0;
    for (const std::string& line : lines) raw += line.size() + 1;
    // The table is charged 2 bytes, and 2 more for each entry besides its text: "the " counts as
    // 6.
    size_t table = 2;
    for (const std::string& entry : phrases) table += entry.size() + 2;
    // The table pays for itself several times over.
    EXPECT_LT(table + packedSize(lines, phrases), raw / 2);
}

TEST(PhraseTable, AWordFrequentInEveryContextGetsAnEntry) {
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i) {
        lines.push_back("w" + std::to_string(i) + " the x" + std::to_string(i * 3) + " y" +
                        std::to_string(i * 7));
    }
    const std::vector<std::string> phrases = *choosePhrases(lines);
    ASSERT_FALSE(phrases.empty());
    // With its space before or after: both save the same.
    EXPECT_TRUE(phrases[0] == " the" || phrases[0] == "the ") << phrases[0];
}

TEST(PhraseTable, EveryCharacterFrom128UpGetsAnEntryOnlyWhenNeeded) {
    const std::vector<std::string> plain = {"only ASCII here", "and here"};
    EXPECT_TRUE(packedSize(plain, *choosePhrases(plain)) > 0);
    const std::vector<std::string> accents = {"\x82", "\x85\x8A", "x\x87y"};
    const std::vector<std::string> phrases = *choosePhrases(accents);
    for (const std::string& line : accents) EXPECT_TRUE(proctor::packLine(line, phrases)) << line;
}

TEST(PhraseTable, AllOf128To255CannotBeCoveredBy127Entries) {
    std::vector<std::string> lines;
    // These 128 different bytes are one more than 127 entries can cover. Once byte 255 is dropped
    // below, every entry is taken by a single byte.
    for (int c = 128; c < 256; ++c) lines.emplace_back(1, static_cast<char>(c));
    EXPECT_FALSE(choosePhrases(lines));
    lines.pop_back();
    const std::optional<std::vector<std::string>> phrases = choosePhrases(lines);
    ASSERT_TRUE(phrases);
    EXPECT_EQ(phrases->size(), 127u);
}

}  // namespace
}  // namespace itembank
