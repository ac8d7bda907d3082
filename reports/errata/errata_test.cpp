// SPDX-License-Identifier: MIT
#include "reports/errata/errata.h"

#include <gtest/gtest.h>

#include <sstream>

#include "reports/common/report_layout.h"
#include "tests/support/report_data.h"

namespace errata {
namespace {

using namespace proctor::testing;

// Sets up a small test with number 3 and two sections, Algebra and Geometry, of one category each.
// Section 1 has item 5 missed and section 2 has an empty list, so the two pages show both a number
// and the word None.
class ErrataTest : public ::testing::Test {
  protected:
    ErrataTest() : data_({"Algebra", "Geometry"}, 1) {
        data_.writeNumberedCategoryNames();
        data_.writeTestNumber(3);
        data_.writeSection(1, {{1, 2}}, {5});
        data_.writeSection(2, {{2, 2}}, {});
    }
    ReportFixture data_;
};

// Cuts blanks on the right only: screen rows are padded to full width, while the blanks on the
// left are part of the layout under test.
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST_F(ErrataTest, DrawsTheFrameAndOnePagePerSection) {
    // The script holds one key for each page, and a screen is recorded for each, so the two
    // entries in r.screens are the two pages.
    const RecordedRun r = runRecorded("ERRATA", "x x", errata::run);
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(r.outcome.program, "OUTCOMES");
    ASSERT_EQ(r.screens.size(), 2u);
    const proctor::Screen& first = r.screens[0];
    // Columns 1 and 80 stay blank; the rule fills the 78 between them.
    EXPECT_EQ(textAt(first, 2, 1, 80), " " + std::string(78, '\xCD') + " ");
    EXPECT_EQ(textAt(first, 23, 2, 78), std::string(78, '\xCD'));
    EXPECT_EQ(textAt(first, 4, 3, 47), "You missed the following items in this section:");
    EXPECT_EQ(textAt(first, 24, 18, 42), "Press any key to go on, or <ESC> for menu.");
    EXPECT_EQ(first.cell(4, 3).colour, 7);
    const std::string title1 = "ITEMS MISSED - TEST # 3, Section # 1: Algebra";
    // The title has 45 characters, so it starts at column (83 - 45) / 2 = 19.
    const int column1 = proctor::centredColumnReports(static_cast<int>(title1.size()));
    EXPECT_EQ(textAt(first, 1, column1, static_cast<int>(title1.size())), title1);
    EXPECT_EQ(first.cell(1, column1).colour, 7);
    EXPECT_EQ(textAt(first, 7, 1, 5), "  5  ");
    // The list stands out in colour 15 against the 7 of the title and frame.
    EXPECT_EQ(first.cell(7, 3).colour, 15);
    // The second page: a shorter title over the blanked first one, and the
    // first page's list gone.
    const proctor::Screen& second = r.screens[1];
    const std::string title2 = "ITEMS MISSED - TEST # 3, Section # 2: Geometry";
    // The whole row is compared, so a remnant of the first title on either side would fail.
    EXPECT_EQ(trimmed(second.rowText(1)),
              std::string(static_cast<size_t>(
                              proctor::centredColumnReports(static_cast<int>(title2.size())) - 1),
                          ' ') +
                  title2);
    EXPECT_EQ(textAt(second, 7, 1, 8), "   None ");
    EXPECT_EQ(second.cell(7, 4).colour, 15);
    // One tone for the single number on page 1, and one for None on page 2.
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"tone 111 1", "tone 111 1"}));
}

// Esc must skip the second section: the last screen still names section 1, and only one page's
// tone was heard.
TEST_F(ErrataTest, EscOnTheFirstPageRunsTheReportsMenuAtOnce) {
    const RecordedRun r = runRecorded("ERRATA", "<Esc>", errata::run);
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(r.outcome.program, "OUTCOMES");
    EXPECT_NE(r.last.rowText(1).find("Section # 1"), std::string::npos);
    EXPECT_EQ(r.sounds.size(), 1u);
}

TEST(ErrataListTest, ListForms) {
    struct Case {
        const char* name;
        std::vector<int> missed;
        std::string row7;  // from column 1
        int tones;
    };
    // A list of 45 zeros, which must look just like an empty list.
    std::vector<int> erased(45, 0);
    // Tones count the numbers shown, with one for None. In {3, 0, 7} the 0 gives neither a number
    // nor a tone, and the 7 follows blanks instead of a comma, so there are two tones.
    const Case cases[] = {
        {"none", {}, "   None", 1},
        {"erased", erased, "   None", 1},
        {"one", {5}, "  5", 1},
        {"three", {3, 7, 12}, "  3, 7, 12", 3},
        {"an empty place takes the comma", {3, 0, 7}, "  3   7", 2},
    };
    for (const Case& c : cases) {
        ReportFixture data({"Only"}, 1);
        data.writeNumberedCategoryNames();
        data.writeTestNumber(1);
        data.writeSection(1, {{0, 1}}, c.missed);
        const RecordedRun r = runRecorded("ERRATA", "x", errata::run);
        ASSERT_EQ(r.screens.size(), 1u) << c.name;
        EXPECT_EQ(trimmed(r.screens[0].rowText(7)), c.row7) << c.name;
        // A list this short must not spill into the next row.
        EXPECT_EQ(trimmed(r.screens[0].rowText(8)), "") << c.name;
        EXPECT_EQ(static_cast<int>(r.sounds.size()), c.tones) << c.name;
    }
}

TEST(ErrataListTest, EveryEntryUpToFortyFiveShowsWholeWithinRowsSevenToNine) {
    // These lengths need more than one row, so the places where rows break are tested as well.
    for (int count : {35, 36, 40, 45}) {
        ReportFixture data({"Only"}, 1);
        data.writeNumberedCategoryNames();
        data.writeTestNumber(1);
        // Three-digit numbers are the widest a results file can hold for a
        // real section; take the widest that fit too.
        std::vector<int> missed;
        // With comma and blank a three-digit number takes five columns, so 15 fit in a row of 78
        // and 45 just fill three rows.
        for (int k = 1; k <= count; ++k) missed.push_back(count == 45 ? 100 + k : k);
        data.writeSection(1, {{0, 45}}, missed);
        const RecordedRun r = runRecorded("ERRATA", "x", errata::run);
        ASSERT_EQ(r.screens.size(), 1u);
        const proctor::Screen& s = r.screens[0];
        std::vector<int> shown;
        std::string all;
        for (int row = 7; row <= 9; ++row) {
            const std::string text = s.rowText(row);
            // Text index 0 is column 1 and index 79 is column 80; the list must touch neither
            // edge.
            EXPECT_EQ(text[0], ' ') << count << " row " << row;
            EXPECT_EQ(text[79], ' ') << count << " row " << row;
            std::string line = trimmed(text);
            all += line;
            // Each row holds whole numbers: it ends in a comma or, on the
            // last row of the list, in the last number.
            std::istringstream in(line);
            std::string token;
            // Rows are read one at a time, so a number split over a row break would come out as
            // two wrong numbers and fail the comparison below.
            while (in >> token) {
                if (token.back() == ',') token.pop_back();
                shown.push_back(std::stoi(token));
            }
        }
        EXPECT_EQ(shown, missed) << count;
        // Only the last number goes without a comma; no separator may be left hanging after it.
        EXPECT_NE(all.back(), ',') << count;
        EXPECT_EQ(trimmed(s.rowText(10)), "") << count;
        // Every number sounds once, wherever its row.
        EXPECT_EQ(static_cast<int>(r.sounds.size()), count) << count;
    }
}

TEST(ErrataListTest, FortyMissedItemsKeepTheirSeparators) {
    ReportFixture data({"Only"}, 1);
    data.writeNumberedCategoryNames();
    data.writeTestNumber(1);
    std::vector<int> missed;
    for (int k = 1; k <= 40; ++k) missed.push_back(k);
    data.writeSection(1, {{0, 45}}, missed);
    const RecordedRun r = runRecorded("ERRATA", "x", errata::run);
    const proctor::Screen& s = r.screens.at(0);
    // Thirty columns end in the middle of the 10, so only its first digit is seen.
    EXPECT_EQ(textAt(s, 7, 1, 30), "  1, 2, 3, 4, 5, 6, 7, 8, 9, 1");
    // Every number follows ", " or the start, wherever the rows break.
    std::string joined;
    // A blank is put between rows to stand for the one that a row break may have swallowed.
    for (int row = 7; row <= 9; ++row) joined += trimmed(s.rowText(row)) + " ";
    std::string expected;
    for (int k = 1; k <= 40; ++k) expected += " " + std::to_string(k) + (k < 40 ? "," : "");
    std::string collapsed;
    for (char ch : joined) {
        // Runs of blanks shrink to one, so a row break and its indent compare equal to the single
        // blank between numbers within a row.
        if (ch == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
        collapsed += ch;
    }
    EXPECT_EQ(trimmed(collapsed), expected);
}

TEST_F(ErrataTest, FirstFileWithoutSeparatorEndsTheProgram) {
    // One complete category record and then the end: the separator is missing while the trap is
    // still unarmed, so failure 62 ends the program.
    data_.writeSectionBytes(1, " 1 , 2 \r\n");
    const RecordedRun r = runRecorded("ERRATA", "x x", errata::run);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, 62);
    // The loading text is still there because the failure comes before the page frame is drawn.
    EXPECT_EQ(textAt(r.last, 12, 30, 21), "One moment, please...");
    EXPECT_EQ(textAt(r.last, 14, 34, 13), "Loading data.");
}

TEST_F(ErrataTest, SectionNotLoadedShowsNone) {
    // Uses its own three-section data instead of the fixture's; section 2 is deliberately given no
    // file.
    ReportFixture data({"One", "Two", "Three"}, 1);
    data.writeNumberedCategoryNames();
    data.writeTestNumber(1);
    data.writeSection(1, {{0, 1}}, {1});
    data.writeSection(3, {{0, 1}}, {1});
    const RecordedRun r = runRecorded("ERRATA", "x x x", errata::run);
    // The failure comes after section 1 armed the trap, so the program still shows all three pages
    // and hands over to OUTCOMES.
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    ASSERT_EQ(r.screens.size(), 3u);
    EXPECT_EQ(trimmed(r.screens[0].rowText(7)), "  1");
    EXPECT_EQ(trimmed(r.screens[1].rowText(7)), "   None");
    // The missing second file stopped the loading: the third is not read.
    EXPECT_EQ(trimmed(r.screens[2].rowText(7)), "   None");
}

}  // namespace
}  // namespace errata
