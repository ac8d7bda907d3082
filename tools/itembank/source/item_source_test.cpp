// SPDX-License-Identifier: MIT
#include "tools/itembank/source/item_source.h"

#include <gtest/gtest.h>

#include "tools/itembank/shared/diagnostics_test_fixture.h"

namespace itembank {
namespace {

// Checks that section text parses into items, that those items become engine records and that the
// records survive being written out and read back. One sample text feeds the first two tests: the
// first compares parsed fields and records with literal values, the second compares records before
// and after the round trip. The third runs short faulty texts through the parser and compares the
// collected messages. Expected line numbers count from the sample's first line, so adding or
// removing a line there shifts them.
const char* const kSource =
    "# a comment\n"
    "section 3   # trailing comments are fine here\n"
    "title: Data & Tables  # kept: the title is verbatim\n"
    "\n"
    "item 17\n"
    "key: B\n"
    "category: 4\n"
    "info: 401\n"
    "stem:\n"
    "|  Leading and trailing spaces stay.  \n"
    "|\n"
    "|╔═╗ $$\n"
    "choices:\n"
    "|A. 1/2\n"
    "|   continued\n"
    "|B. ½\n"
    "explain A:\n"
    "|No.\n"
    "explain C:\n"
    "|$ \n"
    "\n"
    "item 18\r\n"
    "key: A\r\n"
    "category: 0\r\n"
    "choices:\r\n"
    "|A. yes\r\n"
    "|B. no\r\n";

TEST(ItemSource, ReadsEveryPartOfAnItem) {
    Diagnostics diagnostics;
    const SectionSource section = parseItemSource("s.items", kSource, diagnostics);
    // Checked before the fields, as the parser reports faults through the diagnostics and still
    // returns a section.
    EXPECT_EQ(messages(diagnostics), "");
    EXPECT_EQ(section.section, 3);
    EXPECT_EQ(section.title, "Data & Tables  # kept: the title is verbatim");
    // An assertion that stops the test, because the checks below index items 0 and 1.
    ASSERT_EQ(section.items.size(), 2u);

    const SourceItem& item = section.items[0];
    EXPECT_EQ(item.line, 5);
    EXPECT_EQ(item.storedNumber, 17);
    // Answer letters become numbers from 1, so B is 2.
    EXPECT_EQ(item.answerKey, 2);
    EXPECT_EQ(item.category, 4);
    EXPECT_EQ(item.infoCode, 401);
    // Only the leading bar is removed, so outer spaces and the bare bar's empty line survive. The
    // box characters become single CP437 bytes, and "$$" after other text stays ordinary text.
    EXPECT_EQ(item.stem.lines, (std::vector<std::string>{"  Leading and trailing spaces stay.  ",
                                                         "", "\xC9\xCD\xBB $$"}));
    EXPECT_EQ(item.stem.sourceLines, (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(item.choices.lines, (std::vector<std::string>{"A. 1/2", "   continued", "B. \xAB"}));

    const proctor::ItemRecord record = toItemRecord(item);
    EXPECT_EQ(record.stem.back(), "$");
    EXPECT_EQ(record.choiceBlock.back(), "$$");
    EXPECT_EQ(record.explanations[1], (std::vector<std::string>{"No.", "$"}));
    // B has no explain block, yet its list still holds the closing marker.
    EXPECT_EQ(record.explanations[2], std::vector<std::string>{"$"});
    // The trailing space makes "$ " a text line and not the marker, so a real "$" still follows
    // it.
    EXPECT_EQ(record.explanations[3], (std::vector<std::string>{"$ ", "$"}));

    // CR LF source lines lose their CR; an absent info is 0.
    const SourceItem& second = section.items[1];
    EXPECT_EQ(second.infoCode, 0);
    EXPECT_EQ(second.choices.lines, (std::vector<std::string>{"A. yes", "B. no"}));
    // A missing stem raises no fault, unlike a missing key or category.
    EXPECT_TRUE(second.stem.lines.empty());
}

TEST(ItemSource, WrittenSourceReadsBackAsTheSameRecords) {
    Diagnostics diagnostics;
    const SectionSource section = parseItemSource("s.items", kSource, diagnostics);
    std::vector<proctor::ItemRecord> records;
    for (const SourceItem& item : section.items) records.push_back(toItemRecord(item));

    const std::string text = writeItemSource(section.section, section.title, records);
    // The same diagnostics serve both parses, so the check below covers the sample and the written
    // text.
    const SectionSource again = parseItemSource("u.items", text, diagnostics);
    EXPECT_EQ(messages(diagnostics), "");
    EXPECT_EQ(again.section, 3);
    EXPECT_EQ(again.title, section.title);
    ASSERT_EQ(again.items.size(), records.size());
    // Records are compared, not source items, since the written text may place the same content on
    // other lines.
    for (size_t k = 0; k < records.size(); ++k) {
        const proctor::ItemRecord r = toItemRecord(again.items[k]);
        EXPECT_EQ(r.storedNumber, records[k].storedNumber);
        EXPECT_EQ(r.answerKey, records[k].answerKey);
        EXPECT_EQ(r.category, records[k].category);
        EXPECT_EQ(r.infoCode, records[k].infoCode);
        EXPECT_EQ(r.stem, records[k].stem);
        EXPECT_EQ(r.choiceBlock, records[k].choiceBlock);
        EXPECT_EQ(r.explanations, records[k].explanations);
    }
    // Changed only after the comparisons above; 6 is one past E, so no letter can be written for
    // it.
    records[0].answerKey = 6;
    EXPECT_THROW(writeItemSource(3, "t", records), std::invalid_argument);
}

TEST(ItemSource, ReportsEveryFaultWithItsLine) {
    struct Case {
        const char* text;
        // The full expected output, in order, so an extra follow-on message fails too: key F
        // yields one fault, not also a missing key.
        const char* messages;
    } cases[] = {
        {"title: T\nitem 1\nkey: A\ncategory: 1\n", "f: no \"section N\" line\n"},
        {"section 1\nitem 1\nkey: A\ncategory: 1\n", "f: no \"title:\" line\n"},
        {"section 11\ntitle: T\n", "f:1: section number \"11\" is not 1-10\n"},
        {"section 1\ntitle: T\n|stray\n",
         "f:3: text line outside a block (stem:, choices: or explain X:)\n"},
        {"section 1\ntitle: T\nkey: A\n",
         "f:3: this line belongs to an item: put \"item N\" before it\n"},
        {"section 1\ntitle: T\nitem 1\nkey: F\ncategory: x\n",
         "f:4: key \"F\" is not one of A, B, C, D, E\n"
         "f:5: category \"x\" is not a whole number\n"},
        {"section 1\ntitle: T\nitem 40000\nkey: A\ncategory: 1\ninfo: -99999999999999999999\n",
         "f:3: item number \"40000\" is out of range: -32768 to 32767\n"
         "f:6: info \"-99999999999999999999\" is out of range: -32768 to 32767\n"},
        {"section 1\ntitle: T\nitem 2\nstem:\n",
         "f:3: item has no key: line\n"
         "f:3: item has no category: line\n"},
        {"section 1\ntitle: T\nitem 1\nkey: A\ncategory: 1\nstem:\nstem:\nexplain F:\n",
         "f:7: second stem: in this item (the first is at line 6)\n"
         "f:8: expected \"explain A:\" ... \"explain E:\"\n"},
        {"section 1\ntitle: T\nitem 1\nkey: A\ncategory: 1\nanswer: A\n",
         "f:6: unknown line \"answer: A\"\n"},
        {"section 1\ntitle: T\nitem 1\nkey: A\ncategory: 1\nstem:\n|5 €\n",
         "f:7: character \"€\" (U+20AC) is not in code page 437\n"},
    };
    // Each case gets fresh diagnostics, or earlier messages would join the compared text.
    for (const Case& c : cases) {
        Diagnostics diagnostics;
        parseItemSource("f", c.text, diagnostics);
        EXPECT_EQ(messages(diagnostics), c.messages) << c.text;
    }
}

}  // namespace
}  // namespace itembank
