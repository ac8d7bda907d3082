// SPDX-License-Identifier: MIT
#include "common/section_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/failure.h"
#include "tests/support/failures.h"

namespace proctor {
namespace {

// Packs a two-item bank into section bytes, reads it back and compares each item with the record
// it came from. One test reads both items through a single reused room, another reads the same
// bytes as records alongside. The last gives an item too many lines and expects a failure.
std::vector<std::string> lines(const LineList& list) {
    return {list.begin(), list.end()};
}

void expectSameLists(const SectionItem& item, const ItemRecord& expected) {
    EXPECT_EQ(item.storedNumber, expected.storedNumber);
    EXPECT_EQ(item.answerKey, expected.answerKey);
    EXPECT_EQ(item.category, expected.category);
    EXPECT_EQ(item.infoCode, expected.infoCode);
    EXPECT_EQ(lines(item.stem()), expected.stem);
    EXPECT_EQ(lines(item.choiceBlock()), expected.choiceBlock);
    for (int c = 1; c <= limits::kChoices; ++c)
        EXPECT_EQ(lines(item.explanation(c)), expected.explanations[c]) << "choice " << c;
}

// Two items unlike in every list, the second the longer, so that a store
// still looking at the room they were read into shows the wrong one.
ItemBank twoItems() {
    ItemBank bank;
    bank.phrases = {"the ", "", "\xC9\xCD\xCD\xBB", "choice"};
    ItemRecord first;
    first.storedNumber = 4;
    first.answerKey = 1;
    // 45 here and 0 in the second item are the two ends of the category range.
    first.category = 45;
    first.infoCode = 201;
    first.stem = {"Which is the \xC9\xCD\xCD\xBB?", "", "$"};
    first.choiceBlock = {"A. the first choice", "$$"};
    for (int c = 1; c <= 5; ++c) first.explanations[c] = {"$"};
    ItemRecord second = first;
    second.storedNumber = 9;
    second.answerKey = 3;
    second.category = 0;
    second.infoCode = 0;
    // "$ " with its trailing space is text: the list must run on to the bare "$".
    second.stem = {"Second stem, longer than the first one's,", "  on three lines", "$ ", "$"};
    second.choiceBlock = {"A. a", "B. b", "C. the third choice", "$$"};
    second.explanations[3] = {"Right: the third.", std::string(200, 'x'), "$"};
    second.explanations[5] = {"", "$"};
    bank.items = {first, second};
    return bank;
}

TEST(SectionStore, ItemsReadThroughOneRoomKeepTheirOwnLines) {
    const ItemBank bank = twoItems();
    MemoryByteSource source(packSectionData(bank));
    SectionBudget budget;
    // The phrases come before the items in the source, and reading an item needs them.
    const TextLines phrases = readPhraseLines(source, budget);
    ASSERT_EQ(phrases.size(), bank.phrases.size());
    for (size_t e = 0; e < phrases.size(); ++e) EXPECT_EQ(phrases[e], bank.phrases[e]) << e;
    std::vector<SectionItem> items;
    ItemLines room;
    for (size_t k = 0; k < bank.items.size(); ++k) {
        readItemLines(source, phrases, budget, room);
        // The item must take its own lines now, as the next turn reads over the room.
        items.emplace_back(room);
    }
    EXPECT_TRUE(source.atEnd());
    // Emptied before comparing, so an item still leaning on the room would show it.
    room = {};
    for (size_t k = 0; k < bank.items.size(); ++k) {
        expectSameLists(items[k], bank.items[k]);
        expectSameLists(SectionItem(bank.items[k]), bank.items[k]);
    }
    EXPECT_TRUE(items[0].explanation(0).empty());
    EXPECT_THROW(items[0].explanation(6), std::out_of_range);
}

TEST(SectionStore, ReadsTheSameLinesAsTheToolsRecord) {
    const ItemBank bank = twoItems();
    const std::string data = packSectionData(bank);
    MemoryByteSource compact(data), record(data);
    SectionBudget budgetA, budgetB;
    const TextLines block = readPhraseLines(compact, budgetA);
    const std::vector<std::string> table = readPhraseTable(record, budgetB);
    ItemLines room;
    for (size_t k = 0; k < bank.items.size(); ++k) {
        readItemLines(compact, block, budgetA, room);
        // Both sources move on one item a turn, so the two readings stay in step.
        expectSameLists(SectionItem(room), readItemRecord(record, table, budgetB));
    }
}

TEST(SectionStore, ARecordOfMoreLinesThanAnItemHoldsIsRefused) {
    ItemRecord record = twoItems().items[0];
    // 300 is more than the uint8_t list starts of a SectionItem can count (255).
    record.stem.assign(300, "line");
    // The braces matter: SectionItem(record); would declare a new, empty item named record and
    // throw nothing.
    EXPECT_EQ(testing::failureOf([&] { SectionItem{record}; }), err::kSubscript);
}

}  // namespace
}  // namespace proctor
