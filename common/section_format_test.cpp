// SPDX-License-Identifier: MIT
#include "common/section_format.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "console/failure.h"
#include "tests/support/failures.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

// Checks the reading and packing of a section's two files, with hand-written bytes on one side and
// packed output decoded again on the other. Data tests read from memory through a source that only
// moves forward, so the phrase table has to be taken before the lines or items that refer to it. A
// budget adds up what is loaded across those reads, and a failure is compared by its code, with 0
// for none. The index tests go through real files in a temporary directory instead.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    // Taking ints lets a list name bytes above 127, which would be a narrowing error in a braced
    // list of char where char is signed.
    for (int v : values) out += static_cast<char>(v);
    return out;
}

using testing::failureOf;

TEST(PhraseTable, HeaderCountsEntriesAndEachEntrySkipsItsFirstByte) {
    SectionBudget budget;
    // Entry text is taken raw: the 0x81 in the third entry is not looked up as a phrase code. The
    // second entry is a lead byte followed at once by LF, which leaves it empty but still counted.
    MemoryByteSource source(bytes({0x03, 0x00, 0x2A, 't', 'h', 'e', ' ', 0x0A,  //
                                   0x00, 0x0A,                                  //
                                   0x0A, 0x81, 0x0D, 0x0A}));
    const std::vector<std::string> phrases = readPhraseTable(source, budget);
    ASSERT_EQ(phrases.size(), 3u);
    EXPECT_EQ(phrases[0], "the ");
    EXPECT_EQ(phrases[1], "");
    // The lead byte may be a LF; every byte before the next LF is text.
    EXPECT_EQ(phrases[2], bytes({0x81, 0x0D}));
    // The count alone ends the table, so reading must stop right after the third LF, where the
    // first item would begin.
    EXPECT_TRUE(source.atEnd());
}

TEST(PhraseTable, CountIsLowByteFirstAndAboveTheTableIsSubscriptFailure) {
    SectionBudget budget;
    // 382 is 0x017E, stored as 0x7E then 0x01.
    std::string full = bytes({382 & 0xFF, 382 >> 8});
    for (int i = 0; i < 382; ++i) full += "*x\n";
    MemoryByteSource fits(full);
    EXPECT_EQ(readPhraseTable(fits, budget).size(), 382u);

    // substr(2) drops the old count and one more entry is added, so the data really holds 383
    // entries. The failure therefore comes from the count and not from running out of bytes.
    MemoryByteSource tooMany(bytes({383 & 0xFF, 383 >> 8}) + full.substr(2) + "*x\n");
    EXPECT_EQ(failureOf([&] { readPhraseTable(tooMany, budget); }), err::kSubscript);
}

TEST(PhraseTable, EndOfFileInsideTheTableIsInputPastEnd) {
    SectionBudget budget;
    // Two entries are promised, but the second has no LF before the bytes end.
    MemoryByteSource source(bytes({0x02, 0x00, '*', 'a', 0x0A, '*', 'b'}));
    EXPECT_EQ(failureOf([&] { readPhraseTable(source, budget); }), err::kInputPastEnd);
}

TEST(ReadPackedLine, ExpandsSpaceRunsPhrasesAndLiteralBytes) {
    // Codes 0x81 to 0x83 reach these three entries, so 0x84 and 0xFF in the cases below refer to
    // entries that are not loaded and add nothing. The byte after 0x80 is a count whatever its
    // value, which is why an 0x0A there gives ten spaces and a second 0x0A is needed to end the
    // line.
    const std::vector<std::string> phrases = {"the ", "B", "\xC4\xC4"};
    struct Case {
        const char* name;
        std::string packed;
        std::string expected;
    } cases[] = {
        {"five spaces then A", bytes({0x80, 0x05, 0x41, 0x0A}), "     A"},
        {"zero spaces", bytes({0x80, 0x00, 0x0A}), ""},
        {"count 10 is not a line end", bytes({0x80, 0x0A, 0x0A}), std::string(10, ' ')},
        {"phrase then letter", bytes({0x81, 0x41, 0x0A}), "the A"},
        {"phrase of high bytes", bytes({0x83, 0x83, 0x0A}), "\xC4\xC4\xC4\xC4"},
        {"entry not loaded is empty", bytes({'x', 0x84, 0xFF, 'y', 0x0A}), "xy"},
        {"CR is part of the line", bytes({'$', 0x0D, 0x0A}), "$\r"},
        {"control bytes stand for themselves", bytes({0x01, 0x7F, 0x0A}), bytes({0x01, 0x7F})},
        {"empty line", bytes({0x0A}), ""},
    };
    for (const Case& c : cases) {
        MemoryByteSource source(c.packed);
        EXPECT_EQ(ReadPackedLine(source, phrases), c.expected) << c.name;
        // The decoder must consume the LF and nothing after it, or the next line would start at
        // the wrong byte.
        EXPECT_TRUE(source.atEnd()) << c.name;
    }
}

TEST(ReadPackedLine, EndOfFileBeforeTheLineEndIsInputPastEnd) {
    // The bytes run out in three places: inside the text, after a run code whose count is due, and
    // before the first byte.
    for (const std::string& packed : {bytes({'a', 'b'}), bytes({0x80}), std::string()}) {
        MemoryByteSource source(packed);
        EXPECT_EQ(failureOf([&] { ReadPackedLine(source, {}); }), err::kInputPastEnd);
    }
}

TEST(NumericLine, TakesTheLeadingNumberAfterSpaces) {
    // Digits must follow the sign directly, so "- 3" gives 0. The magnitude may reach 32768 while
    // digits are read and is checked again once the sign is applied, which lets -32768 through but
    // not 32768.
    struct Case {
        const char* line;
        int value;
    } cases[] = {{"  3 ", 3},        {"3", 3},  {"x3", 0},   {"", 0},
                 {"-12", -12},       {"+4", 4}, {"7abc", 7}, {"32767", 32767},
                 {"-32768", -32768}, {"- 3", 0}};
    for (const Case& c : cases) EXPECT_EQ(numericLineValue(c.line), c.value) << c.line;
    EXPECT_EQ(failureOf([] { numericLineValue("32768"); }), err::kOverflow);
    // The bound is tested after each digit, so this stops at the fifth one (99999), long before
    // the accumulator itself could overflow.
    EXPECT_EQ(failureOf([] { numericLineValue("99999999999999999999"); }), err::kOverflow);
}

// Packed bytes of an item whose lines need no codes.
std::string plainItem(int category, std::vector<std::string> stem, std::vector<std::string> choices,
                      int explanationLines = 1) {
    // The stored number, answer key and info code are fixed at 1, 3 and 0; the category is the one
    // number a caller varies.
    std::string out = "1\n3\n" + std::to_string(category) + "\n0\n";
    for (const std::string& line : stem) out += line + "\n";
    // The markers are added here, so callers pass their lists without them, and an
    // explanationLines of 0 leaves explanations that hold the marker alone.
    out += "$\n";
    for (const std::string& line : choices) out += line + "\n";
    out += "$$\n";
    for (int c = 1; c <= 5; ++c) {
        for (int i = 0; i < explanationLines; ++i) out += "why\n";
        out += "$\n";
    }
    return out;
}

TEST(ItemRecord, MarkersMustMatchExactly) {
    SectionBudget budget;
    // A marker is compared with the whole decoded line, and against the list being read. "$$", "$
    // " and "$\r" are thus ordinary stem lines, and a plain "$" is an ordinary choice line.
    MemoryByteSource source(
        plainItem(4, {"$$", "$ ", "$\r", "Which?"}, {"A. one", "$", "B. two", "$$ "}, 0));
    const ItemRecord item = readItemRecord(source, {}, budget);
    EXPECT_EQ(item.storedNumber, 1);
    EXPECT_EQ(item.answerKey, 3);
    EXPECT_EQ(item.category, 4);
    EXPECT_EQ(item.infoCode, 0);
    // The closing marker stays in the list as its last line; packSectionData expects it there when
    // the item is written again.
    EXPECT_EQ(item.stem, (std::vector<std::string>{"$$", "$ ", "$\r", "Which?", "$"}));
    EXPECT_EQ(item.choiceBlock, (std::vector<std::string>{"A. one", "$", "B. two", "$$ ", "$$"}));
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(item.explanations[c], std::vector<std::string>{"$"});
    EXPECT_TRUE(source.atEnd());
}

TEST(ItemRecord, NumericLinesGoThroughPhrases) {
    SectionBudget budget;
    const std::vector<std::string> phrases = {"12"};
    // Numeric lines are expanded like text before the number is taken: a space and code 0x81 give
    // " 12", the run 0x80 0x02 before '7' gives "  7", and "x" has no leading number and so gives
    // 0.
    MemoryByteSource source(bytes({' ', 0x81, 0x0A, '2', 0x0A, 0x80, 0x02, '7', 0x0A, 'x', 0x0A}) +
                            "$\nA.\n$$\n$\n$\n$\n$\n$\n");
    const ItemRecord item = readItemRecord(source, phrases, budget);
    EXPECT_EQ(item.storedNumber, 12);
    EXPECT_EQ(item.answerKey, 2);
    EXPECT_EQ(item.category, 7);
    EXPECT_EQ(item.infoCode, 0);
}

TEST(ItemRecord, TablesHoldTheirLimitsAndNotOneLineMore) {
    SectionBudget budget;
    // The marker takes up a place in the list. Fourteen lines and their marker fill 15 places,
    // while with fifteen lines the marker would be the sixteenth and is refused. Explanations work
    // the same way with 8 places, so 7 lines fit and 8 do not.
    const std::vector<std::string> fourteen(14, "line");
    const std::vector<std::string> fifteen(15, "line");
    struct Case {
        const char* name;
        std::string packed;
        int failure;
    } cases[] = {
        {"14 stem lines fit", plainItem(0, fourteen, {"A."}), 0},
        {"15 stem lines", plainItem(0, fifteen, {"A."}), err::kSubscript},
        {"14 choice lines fit", plainItem(0, {}, fourteen), 0},
        {"15 choice lines", plainItem(0, {}, fifteen), err::kSubscript},
        {"7 explanation lines fit", plainItem(0, {}, {"A."}, 7), 0},
        {"8 explanation lines", plainItem(0, {}, {"A."}, 8), err::kSubscript},
        {"category 45", plainItem(45, {}, {"A."}), 0},
        {"category 46", plainItem(46, {}, {"A."}), err::kSubscript},
        {"category -1", plainItem(-1, {}, {"A."}), err::kSubscript},
        {"no closing $$", "1\n1\n0\n0\n$\nA.\n", err::kInputPastEnd},
        {"last explanation unclosed", plainItem(0, {}, {"A."}).substr(0, 27), err::kInputPastEnd},
    };
    for (const Case& c : cases) {
        MemoryByteSource source(c.packed);
        // The category is checked once the four numeric lines are read and before any list is, so
        // a bad one fails whatever the lists hold.
        EXPECT_EQ(failureOf([&] { readItemRecord(source, {}, budget); }), c.failure) << c.name;
    }
}

// A few bytes of file can stand for a great many of text: every line,
// entry and the section as a whole stop at their bound, before the memory
// is taken.
TEST(SectionBounds, LinesAndEntriesEndAtTheirBound) {
    const std::string longest(limits::kLineBytes, 'x');
    // Sixteen runs of 255 make 4080 spaces from 32 bytes. Used twice, they would reach 8160.
    const std::string runs16 = [] {
        std::string out;
        for (int i = 0; i < 16; ++i) out += bytes({0x80, 0xFF});
        return out;
    }();
    struct Case {
        const char* name;
        std::string phraseEntry;  // entry 1
        std::string line;         // packed, LF included
        int failure;
    } cases[] = {
        {"an entry of the bound", longest, "\x81\n", 0},
        {"an entry one byte past it", longest + "x", "\n", err::kSubscript},
        {"literal bytes up to the bound", "", longest + "\n", 0},
        {"one literal byte past it", "", longest + "x\n", err::kSubscript},
        {"a long entry twice", std::string(3000, 'p'), "\x81\x81\n", err::kSubscript},
        {"a long entry a thousand times", std::string(3000, 'p'), std::string(1000, '\x81') + "\n",
         err::kSubscript},
        {"space runs up to 4080", "", runs16 + "\n", 0},
        {"space runs past the bound", "", runs16 + runs16 + "\n", err::kSubscript},
    };
    for (const Case& c : cases) {
        // A fresh budget for each case keeps the section total out of play, so a failure here can
        // only come from the bound on a single line or entry.
        SectionBudget budget;
        MemoryByteSource source(bytes({1, 0}) + "*" + c.phraseEntry + "\n" + c.line);
        EXPECT_EQ(failureOf([&] {
                      // Table and line are both read inside the callback because either may be the
                      // step that fails: an entry that is too long is refused here, before the
                      // packed line is reached.
                      const std::vector<std::string> phrases = readPhraseTable(source, budget);
                      EXPECT_LE(ReadPackedLine(source, phrases).size(), limits::kLineBytes);
                  }),
                  c.failure)
            << c.name;
    }
}

TEST(SectionBounds, TheWholeSectionEndsAtItsTotal) {
    // Each item holds 14 stem lines of one 4000-byte entry: 56,000 bytes
    // from 60 bytes of file.
    const std::string entry(4000, 'p');
    // The four numeric lines are decoded and removed again without being charged to the budget, so
    // they do not count towards an item's size.
    std::string item = "1\n1\n0\n0\n";
    // One code byte and a LF stand for 4000 bytes of text, and the budget is charged for the
    // expanded text rather than the bytes read.
    for (int i = 0; i < 14; ++i) item += "\x81\n";
    item += "$\nA.\n$$\n$\n$\n$\n$\n$\n";
    std::string data = bytes({1, 0}) + "*" + entry + "\n";
    for (int k = 0; k < limits::kItems; ++k) data += item;

    MemoryByteSource source(data);
    SectionBudget budget;
    const std::vector<std::string> phrases = readPhraseTable(source, budget);
    // Declared outside the callback so that the count of complete items survives the exception
    // that ends the loop.
    int loaded = 0;
    const int failure = failureOf([&] {
        for (; loaded < limits::kItems; ++loaded) readItemRecord(source, phrases, budget);
    });
    EXPECT_EQ(failure, err::kSubscript);
    // 56,010 bytes an item with its markers: 18 fit beside the entry.
    EXPECT_EQ(loaded, 18);
}

TEST(PackLine, UsesTheFewestBytesAndDecodesBack) {
    // The entries overlap on purpose, so the packer has to choose. "the cat" is one code, three
    // letters and LF, 5 bytes. Six 0xCD bytes are the four-byte entry once and the single one
    // twice, 4 bytes with the LF.
    const std::vector<std::string> phrases = {"the ", "\xCD\xCD\xCD\xCD", "\xCD", "he"};
    struct Case {
        std::string text;
        size_t size;  // LF included
    } cases[] = {
        {"the cat", 5},
        {"   three spaces", 15},
        {"  two", 6},
        {std::string(300, ' '), 5},  // 255 + 45
        {"\xCD\xCD\xCD\xCD\xCD\xCD", 4},
        {"", 1},
        {"$", 2},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> packed = packLine(c.text, phrases);
        ASSERT_TRUE(packed) << c.text;
        // Just the length is compared here, since several packings may be equally short.
        EXPECT_EQ(packed->size(), c.size) << c.text;
        MemoryByteSource source(*packed);
        EXPECT_EQ(ReadPackedLine(source, phrases), c.text);
        EXPECT_TRUE(source.atEnd());
    }
}

// Of equally short packings the one taken is fixed (a literal before a
// run of spaces, a run before an entry, the shorter run first), so that a
// section packs to the same bytes however the search is done.
TEST(PackLine, ChoosesTheSameBytesAmongEquallyShortPackings) {
    // The search runs from the end of the text, and a later kind of step replaces an earlier one
    // only when strictly cheaper. For 300 spaces, position 45 is the nearest from which one run of
    // 255 finishes the line, hence 45 before 255. For 256 spaces and an x, a literal space before
    // the full run costs as much as two runs would, so the literal stays.
    const std::vector<std::string> phrases = {"  b", "\xCD\xCD"};
    struct Case {
        std::string text;
        std::string packed;
    } cases[] = {
        {std::string(300, ' '), bytes({0x80, 45, 0x80, 255, 0x0A})},
        {std::string(256, ' ') + "x", bytes({' ', 0x80, 255, 'x', 0x0A})},
        {"a    b", bytes({'a', ' ', ' ', 0x81, 0x0A})},
        {"  b  b", bytes({0x81, 0x81, 0x0A})},
        {"\xCD\xCD\xCD\xCD", bytes({0x82, 0x82, 0x0A})},
    };
    for (const Case& c : cases) EXPECT_EQ(packLine(c.text, phrases), c.packed) << c.text;
}

TEST(PackLine, RefusesWhatNoCodeCanCarry) {
    // A byte from 128 up cannot be written as itself, because a reader would take it for a run or
    // phrase code; matching "caf" does not help the byte after it.
    EXPECT_FALSE(packLine("caf\x82", {"caf"}));
    // A LF inside the text would end the line early on reading.
    EXPECT_FALSE(packLine("a\nb", {}));
    // Entries beyond 127 are loaded but cannot be referred to.
    std::vector<std::string> phrases(127, "zz");
    phrases.push_back("\x82");
    EXPECT_FALSE(packLine("\x82", phrases));
    // Index 126 is entry 127, whose code 128 + 127 = 255 is the highest a byte can hold. One place
    // further on, the code would have been 256.
    phrases[126] = "\x82";
    EXPECT_EQ(packLine("\x82", phrases), bytes({0xFF, 0x0A}));
}

ItemRecord sampleItem(int number, int category) {
    ItemRecord item;
    item.storedNumber = number;
    item.answerKey = 2;
    item.category = category;
    item.infoCode = 401;
    // The box characters are bytes above 127, so a bank holding this item needs phrase entries
    // that cover them. The indented line gives the packer a run of spaces, and each list carries
    // its marker as the packer requires.
    item.stem = {"What is the value of the table \xC9\xCD\xCD\xBB?", "   indented", "$"};
    item.choiceBlock = {"A. the one", "B. the other", "$$"};
    for (int c = 1; c <= 5; ++c) item.explanations[c] = {"$"};
    item.explanations[1] = {"No: the one is not it.", "$"};
    return item;
}

TEST(PackSectionData, ReadsBackAsTheSameItems) {
    SectionBudget budget;
    ItemBank bank;
    bank.phrases = {"the ", "\xC9", "\xCD\xCD", "\xBB"};
    // The stored numbers 7 and 8 differ from the positions 1 and 2, so the comparison below shows
    // that they are kept and not renumbered.
    bank.items = {sampleItem(7, 3), sampleItem(8, 45)};
    const std::string data = packSectionData(bank);
    EXPECT_EQ(data.substr(0, 2), bytes({4, 0}));
    // Lead byte, text and LF: six bytes straight after the two of the count.
    EXPECT_EQ(data.substr(2, 6), "*the \n");

    MemoryByteSource source(data);
    const std::vector<std::string> phrases = readPhraseTable(source, budget);
    EXPECT_EQ(phrases, bank.phrases);
    for (const ItemRecord& expected : bank.items) {
        const ItemRecord item = readItemRecord(source, phrases, budget);
        EXPECT_EQ(item.storedNumber, expected.storedNumber);
        EXPECT_EQ(item.answerKey, expected.answerKey);
        EXPECT_EQ(item.category, expected.category);
        EXPECT_EQ(item.infoCode, expected.infoCode);
        EXPECT_EQ(item.stem, expected.stem);
        EXPECT_EQ(item.choiceBlock, expected.choiceBlock);
        EXPECT_EQ(item.explanations, expected.explanations);
    }
    // Nothing follows the last explanation's marker: the format has no trailer, and the number of
    // items has to come from elsewhere.
    EXPECT_TRUE(source.atEnd());
}

TEST(PackSectionData, RefusesListsTheReaderWouldSplitDifferently) {
    ItemBank bank;
    bank.items = {sampleItem(1, 0)};
    // A reader would close the stem at the first "$" and take "more" as the first choice line, so
    // a marker ahead of the list's end is refused.
    bank.items[0].stem = {"$", "more", "$"};
    EXPECT_THROW(packSectionData(bank), std::invalid_argument);
    bank.items[0] = sampleItem(1, 0);
    bank.items[0].choiceBlock = {"A. x"};
    EXPECT_THROW(packSectionData(bank), std::invalid_argument);
    bank.items[0] = sampleItem(1, 0);
    bank.items[0].explanations[5].clear();
    EXPECT_THROW(packSectionData(bank), std::invalid_argument);
    bank.items[0] = sampleItem(1, 0);
    bank.phrases.clear();  // the box characters have no entry
    EXPECT_THROW(packSectionData(bank), std::invalid_argument);
}

TEST(SectionIndexFile, ReadsEightLinesAndWritesTheEngineForm) {
    testing::makeTempDir();
    // Spaces around the counts are dropped as they become integers, while the title, minutes,
    // seconds and mode are kept as text, spaces included. The ninth line is left unread.
    testing::writeFile("SECTIDX.1", testing::dosText({"Algebra  ", "  25", " 20 ", "15", "75",
                                                      " 1 ", "  30 ", "Tutor", "ignored"}));
    TextReader reader("SECTIDX.1");
    const SectionIndex index = readSectionIndex(reader);
    reader.close();
    EXPECT_EQ(index.title, "Algebra  ");
    EXPECT_EQ(index.itemCount, 25);
    EXPECT_EQ(index.previousAttempted, 20);
    EXPECT_EQ(index.previousCorrect, 15);
    EXPECT_EQ(index.previousPercent, 75);
    EXPECT_EQ(index.previousMinutes, " 1 ");
    EXPECT_EQ(index.previousSeconds, "  30 ");
    EXPECT_EQ(index.previousMode, "Tutor");

    TextWriter writer("SECTIDX.2");
    writeSectionIndex(writer, freshSectionIndex("Data", 12));
    writer.commit();
    // The four counts are written with a leading space only, whereas the minutes and seconds lines
    // of a fresh index also have a trailing one.
    EXPECT_EQ(testing::readFile("SECTIDX.2"),
              "Data\r\n 12\r\n 0\r\n 0\r\n 0\r\n 0 \r\n 0 \r\nNew\r\n");
}

TEST(SectionIndexFile, MissingLineIsInputPastEnd) {
    testing::makeTempDir();
    // Seven lines, with the mode missing: the failure comes from the eighth read, after the other
    // fields have been filled.
    testing::writeFile("SECTIDX.1", testing::dosText({"T", "1", "0", "0", "0", " 0 ", " 0 "}));
    TextReader reader("SECTIDX.1");
    EXPECT_EQ(failureOf([&] { readSectionIndex(reader); }), err::kInputPastEnd);
}

}  // namespace
}  // namespace proctor
