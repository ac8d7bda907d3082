// SPDX-License-Identifier: MIT
#include "engine/load_item_bank.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/failure.h"
#include "engine/locations.h"
#include "tests/support/test_console.h"
#include "tests/support/test_files.h"

namespace examrun {
namespace {

using proctor::testing::dosText;
using proctor::testing::writeFile;

// Loads small section files, built in memory and written to a temporary directory, and checks what
// ends up in RunState and on the screen. The two file builders produce matching index and data
// text, which the cases shorten, overfill or leave out. With no error handler set, a failure
// reaches the test as its number; the last test sets a handler that supplies good files, so both
// steps are repeated. This helper copies a line list into strings, so that a mismatch prints
// readably.
std::vector<std::string> lines(const proctor::LineList& list) {
    return {list.begin(), list.end()};
}

// Eight lines in fixed order: title, item count, then the previous attempted, correct, percent,
// minutes, seconds and mode. The blanks around minutes and seconds must survive loading, as those
// two are kept as text.
std::string indexFile(int itemCount) {
    return dosText(
        {"Geometry", " " + std::to_string(itemCount), " 3", " 2", " 66", " 1 ", " 15 ", "Tutor"});
}

// Three phrase entries ("the ", "ox", a box corner), then `count` items.
std::string dataFile(int count, int category = 2) {
    // The phrase count 3, low byte first. The explicit length keeps the zero byte, which would
    // otherwise end the literal.
    std::string out("\x03\x00", 2);
    out += "*the \n";
    out += "*ox\n";
    out += "\x01\xC9\n";
    for (int k = 1; k <= count; ++k) {
        // Stored numbers start at 11, so they cannot be confused with an item's position in the
        // bank.
        out += std::to_string(10 + k) + "\n";
        out += "  3 \n";
        out += std::to_string(category) + "\n";
        // Not a number; the info code is expected to load as 0.
        out += "x7\n";
        out += "\x81\x41\x80\x05\x82\n";  // "the A", five spaces, "ox"
        out += "$$\n";
        out += "\x83\n";
        out += "$\n";
        // The "$ " line has a trailing blank, so it is an ordinary line of the choices; only "$$"
        // ends them.
        out += "A. one\n$ \nB. two\nC. three\n$$\n";
        out += "No: \x81one.\n$\n";
        // Explanations 2 to 5, each with nothing but its end mark.
        out += "$\n$\n$\n$\n";
    }
    return out;
}

// The state is built on the console, so console must stay declared before state.
struct LoadFixture : ::testing::Test {
    // No handler: each failure reaches the test.
    LoadFixture() : console(proctor::testing::makeTestConsole("")), state(*console.console, {}) {
        proctor::testing::makeTempDir();
        state.errorHandler = nullptr;
    }
    // Gives the failure number, or 0 when the load succeeds.
    int loadFailure(int section = 1) {
        try {
            loadItemBank(state, section);
        } catch (const proctor::Failure& failure) {
            return failure.number();
        }
        return 0;
    }
    proctor::testing::TestConsole console;
    RunState state;
};

TEST_F(LoadFixture, LoadsIndexItemsAndCategoryCounts) {
    writeFile("SECTIDX.1", indexFile(2));
    writeFile("SECTDAT.1", dataFile(2));
    state.tallies.categoryAvailable[2] = 9;  // left from nothing: loading counts afresh
    loadItemBank(state, 1);

    const proctor::SectionStore& bank = state.bank;
    EXPECT_EQ(bank.index.title, "Geometry");
    EXPECT_EQ(bank.index.itemCount, 2);
    EXPECT_EQ(bank.index.previousAttempted, 3);
    EXPECT_EQ(bank.index.previousCorrect, 2);
    EXPECT_EQ(bank.index.previousPercent, 66);
    EXPECT_EQ(bank.index.previousMinutes, " 1 ");
    EXPECT_EQ(bank.index.previousSeconds, " 15 ");
    EXPECT_EQ(bank.index.previousMode, "Tutor");
    ASSERT_EQ(bank.items.size(), 2u);

    const proctor::SectionItem& item = bank.item(2);
    EXPECT_EQ(item.storedNumber, 12);
    EXPECT_EQ(item.answerKey, 3);
    EXPECT_EQ(item.category, 2);
    EXPECT_EQ(item.infoCode, 0);
    // Byte 81 hex stands for phrase 1, and 80 followed by 5 for five spaces. Within a stem "$$" is
    // plain text, and the closing "$" is kept as the last line.
    EXPECT_EQ(lines(item.stem()), (std::vector<std::string>{"the A     ox", "$$", "\xC9", "$"}));
    EXPECT_EQ(lines(item.choiceBlock()),
              (std::vector<std::string>{"A. one", "$ ", "B. two", "C. three", "$$"}));
    EXPECT_EQ(lines(item.explanation(1)), (std::vector<std::string>{"No: the one.", "$"}));
    for (int c = 2; c <= 5; ++c)
        EXPECT_EQ(lines(item.explanation(c)), std::vector<std::string>{"$"});
    EXPECT_TRUE(item.explanation(0).empty()) << "no choice, no explanation";

    EXPECT_EQ(state.tallies.categoryAvailable[2], 2);
    // The sum over all categories shows that nothing was counted under another one.
    int total = 0;
    for (int n : state.tallies.categoryAvailable) total += n;
    EXPECT_EQ(total, 2);
}

TEST_F(LoadFixture, ProgressMessageOnRow23ShowsTheLastItem) {
    writeFile("SECTIDX.1", indexFile(12));
    writeFile("SECTDAT.1", dataFile(12));
    loadItemBank(state, 1);
    const proctor::Screen& screen = console->screen();
    const std::string row = screen.rowText(23);
    // Column 30 is index 29. "Item #" takes 6 columns, " 12 " takes 4 and "now loading." takes 12:
    // 22 in all, ending in column 51.
    EXPECT_EQ(row.substr(29, 22), "Item # 12 now loading.");
    EXPECT_EQ(row.find_first_not_of(' '), 29u);
    EXPECT_EQ(row.find_last_not_of(' '), 50u);
    for (int column = 30; column <= 51; ++column) {
        // The number's own blanks, columns 36 and 39, carry its colour too.
        const bool number = column >= 36 && column <= 39;
        EXPECT_EQ(screen.cell(23, column).colour, number ? 4 : 7) << column;
    }
    EXPECT_EQ(screen.cursorRow(), 24);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(LoadFixture, Section12UsesDigit2Files) {
    writeFile("SECTIDX.2", indexFile(1));
    writeFile("SECTDAT.2", dataFile(1));
    loadItemBank(state, 12);
    EXPECT_EQ(state.bank.items.size(), 1u);
}

// The data file is still opened and its phrase table read, so it needs the two count bytes even
// with no items.
TEST_F(LoadFixture, ItemCountZeroLoadsNoItemAndShowsNoProgress) {
    writeFile("SECTIDX.1", indexFile(0));
    writeFile("SECTDAT.1", std::string("\x00\x00", 2));
    loadItemBank(state, 1);
    EXPECT_TRUE(state.bank.items.empty());
    EXPECT_EQ(console->screen().rowText(23), std::string(80, ' '));
}

// 45 items is the most a section may hold. Cutting three bytes removes the last "$" line and the
// line end before it, so the fifth explanation is missing. The long stem line would expand to
// 3,000 x 20,000 = 60,000,000 characters and has to be refused.
TEST_F(LoadFixture, FailuresWithNoHandlerArmedGoOnUp) {
    struct Case {
        const char* name;
        int itemCount;
        std::string data;
        int failure;
    } cases[] = {
        {"45 items fit", 45, dataFile(45), 0},
        {"46 items", 46, dataFile(46), proctor::err::kSubscript},
        {"category 46", 1, dataFile(1, 46), proctor::err::kSubscript},
        {"file ends inside the last item", 2, dataFile(2).substr(0, dataFile(2).size() - 3),
         proctor::err::kInputPastEnd},
        {"fewer items than the index says", 3, dataFile(2), proctor::err::kInputPastEnd},
        {"empty data file", 1, "", proctor::err::kInputPastEnd},
        {"a stem line naming a long entry 20,000 times", 1,
         std::string("\x01\x00*", 3) + std::string(3000, 'p') + "\n1\n1\n0\n0\n" +
             std::string(20000, '\x81') + "\n",
         proctor::err::kSubscript},
    };
    // All cases share one state, so each load also has to replace what the case before left
    // behind.
    for (const Case& c : cases) {
        writeFile("SECTIDX.1", indexFile(c.itemCount));
        writeFile("SECTDAT.1", c.data);
        EXPECT_EQ(loadFailure(), c.failure) << c.name;
        if (c.failure == proctor::err::kSubscript) {
            EXPECT_LE(state.bank.items.size(), 45u) << c.name;
        }
    }
}

TEST_F(LoadFixture, MissingFilesAreFileNotFound) {
    EXPECT_EQ(loadFailure(), proctor::err::kFileNotFound);
    // With the index now present, the second failure can only come from the data file.
    writeFile("SECTIDX.1", indexFile(1));
    EXPECT_EQ(loadFailure(), proctor::err::kFileNotFound);
}

TEST_F(LoadFixture, RetriedStepsStartTheirFileAfresh) {
    writeFile("SECTDAT.1", dataFile(3).substr(0, 200));  // ends inside item 3
    std::vector<std::pair<int, int>> calls;              // failure, location
    // Writing a good file and returning makes withRetry run the failed step again.
    state.errorHandler = [&](const proctor::Failure& failure, int where) {
        calls.emplace_back(failure.number(), where);
        if (where == location::kLoadSectionIndex) writeFile("SECTIDX.1", indexFile(3));
        if (where == location::kLoadSectionData) writeFile("SECTDAT.1", dataFile(3));
    };
    loadItemBank(state, 1);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{
                         {proctor::err::kFileNotFound, location::kLoadSectionIndex},
                         {proctor::err::kInputPastEnd, location::kLoadSectionData}}));
    EXPECT_EQ(state.bank.items.size(), 3u);
    EXPECT_EQ(lines(state.bank.item(3).stem()),
              (std::vector<std::string>{"the A     ox", "$$", "\xC9", "$"}))
        << "the retry's own phrase table";
    // The first attempt had already counted items 1 and 2; without the reset the total would be 5.
    EXPECT_EQ(state.tallies.categoryAvailable[2], 3);
}

}  // namespace
}  // namespace examrun
