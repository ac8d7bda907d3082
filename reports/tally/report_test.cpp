// SPDX-License-Identifier: MIT
// The section and composite reports, seen through the whole program: the
// menu's marker starts on the composite entry, Down reaches section 1.

#include <gtest/gtest.h>

#include "reports/common/report_layout.h"
#include "reports/tally/tally.h"
#include "tests/support/report_data.h"

namespace tally {
namespace {

using namespace proctor::testing;

// Runs the whole report program on scripted keys over data written by ReportFixture, then checks
// the recorded screens, colours and tones. A screen is kept for each key read, so its index is the
// count of keys used before it: after Down and Enter the report is screens.at(2). The x in a
// script answers a report's prompt, and Esc leaves the menu. The later tests use compositeOf to
// get lists of a chosen length and try the column and page breaks.
std::string numberCell(int percent) {
    return proctor::numberForm(percent) + "%";
}

// Row `row` from `column`: the name, and the percent 29 columns on.
void expectEntry(const proctor::Screen& s, int row, int column, const std::string& name,
                 int percent) {
    EXPECT_EQ(textAt(s, row, column, static_cast<int>(name.size())), name)
        << "row " << row << " column " << column;
    const std::string cell = numberCell(percent);
    // The number form has a space before and after the digits, so 13 is checked as " 13 %" from
    // column + 29.
    EXPECT_EQ(textAt(s, row, column + 29, static_cast<int>(cell.size())), cell)
        << name << " at row " << row;
    EXPECT_EQ(s.cell(row, column).colour, 7);
}

class SectionReportTest : public ::testing::Test {
  protected:
    SectionReportTest() : data_({"Algebra", "Geometry"}, 4) {
        // The third name holds a comma and must reach the screen whole.
        data_.writeCategoryNames({"Linear equations", "Angles", "Ratios, rates", "Sets"});
        data_.writeTestNumber(3);
        // Section 1: 2 of 3, no items, 1 of 8, 5 of 8.
        data_.writeSection(1, {{2, 3}, {0, 0}, {1, 8}, {5, 8}});
        // Section 2: only Angles, both right.
        data_.writeSection(2, {{0, 0}, {2, 2}, {0, 0}, {0, 0}});
    }
    // The test framework builds a new fixture object for each test, so one test can rewrite a
    // section without changing the data of the others.
    ReportFixture data_;
};

TEST_F(SectionReportTest, ListsCategoriesWithItemsWeakestFirstAndTheTotal) {
    const RecordedRun r = runRecorded("TALLY", "<Down> <Enter> x <Esc>", tally::run);
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    const proctor::Screen& s = r.screens.at(2);
    const std::string title = "RESULTS: Test # 3 - Algebra";
    const int column = proctor::centredColumnReports(static_cast<int>(title.size()));
    EXPECT_EQ(textAt(s, 1, column, static_cast<int>(title.size())), title);
    EXPECT_EQ(s.cell(1, column).colour, 15);
    EXPECT_EQ(textAt(s, 2, 2, 78), std::string(78, '\xCD'));
    EXPECT_EQ(textAt(s, 23, 2, 78), std::string(78, '\xCD'));
    // 1 of 8 is 12.5, 5 of 8 is 62.5 and 2 of 3 is 66.7; halves round up, giving 13, 63 and 67.
    expectEntry(s, 3, 1, "Ratios, rates", 13);
    expectEntry(s, 4, 1, "Sets", 63);
    expectEntry(s, 5, 1, "Linear equations", 67);
    EXPECT_EQ(textAt(s, 6, 1, 80), std::string(80, ' '));  // no Angles
    // 8 of 19.
    EXPECT_EQ(textAt(s, 7, 1, 31), "Total Section Percentage:  42 %");
    EXPECT_EQ(s.cell(7, 1).colour, 15);
    // The label ends at column 26 and column 27 is the number's sign space, so column 28 is the
    // first digit: the number shares the label's colour.
    EXPECT_EQ(s.cell(7, 28).colour, 15);
    EXPECT_EQ(textAt(s, 24, 27, 28), "Press any key to continue...");
    // The sort's message must be gone by the time the report waits for its key.
    EXPECT_EQ(textAt(s, 12, 36, 10), std::string(10, ' '));
    // A tone goes with each entry listed; the skipped Angles and the total have none.
    EXPECT_EQ(countSounds(r, "tone 111 1"), 3);
}

TEST_F(SectionReportTest, CompositePoolsTheSectionsAndKeepsACategoryOneSectionLacks) {
    const RecordedRun r = runRecorded("TALLY", "<Enter> x <Esc>", tally::run);
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    const proctor::Screen& s = r.screens.at(1);
    const std::string title = "TEST # 3 COMPOSITE RESULTS: Sections 1 -  2";
    const int column = proctor::centredColumnReports(static_cast<int>(title.size()));
    EXPECT_EQ(textAt(s, 1, column, static_cast<int>(title.size())), title);
    EXPECT_EQ(s.cell(1, column).colour, 15);
    expectEntry(s, 3, 1, "Ratios, rates", 13);
    expectEntry(s, 4, 1, "Sets", 63);
    expectEntry(s, 5, 1, "Linear equations", 67);
    // Section 1 has no Angles items, so the 2 of 2 in section 2 alone give 100.
    expectEntry(s, 6, 1, "Angles", 100);
    // 10 of 21.
    EXPECT_EQ(textAt(s, 8, 1, 28), "Total Test Percentage:  48 %");
    EXPECT_EQ(s.cell(8, 1).colour, 15);
    EXPECT_EQ(textAt(s, 24, 26, 28), "Press any key to continue...");
    EXPECT_EQ(countSounds(r, "tone 111 1"), 4);
}

TEST_F(SectionReportTest, SectionWithoutAnyItemsAbandonsItsReport) {
    data_.writeSection(2, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    // Up from the composite is section 2; its report fails at the total and
    // the menu comes straight back, without a key.
    const RecordedRun r = runRecorded("TALLY", "<Up> <Enter> <Esc>", tally::run);
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(r.outcome.program, "OUTCOMES");
    const proctor::Screen& s = r.screens.at(2);
    EXPECT_EQ(textAt(s, 1, 1, 80).find("Topic Breakdown") != std::string::npos, true);
    // The composite and sections 1 and 2 stand on rows 7, 8 and 9, so the marker is still on the
    // report that failed.
    EXPECT_EQ(textAt(s, 9, 27, 2), "\xC4\x10");
    EXPECT_EQ(countSounds(r, "tone 111 1"), 0);
}

TEST(CompositeReportTest, TestWithoutAnyItemsAbandonsTheComposite) {
    ReportFixture data({"Only"}, 1);
    data.writeNumberedCategoryNames();
    data.writeTestNumber(1);
    data.writeSection(1, {{0, 0}});
    // The script has no key for the report: had it waited for one, it would have used up Esc, and
    // the run would not have ended in a hand-off.
    const RecordedRun r = runRecorded("TALLY", "<Enter> <Esc>", tally::run);
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(r.outcome.program, "OUTCOMES");
}

TEST(CompositeReportTest, LongTestTotalIsShown) {
    // Ten sections of 45 items: 450 in all, more than a 16-bit 100 x count
    // could take.
    std::vector<std::string> names;
    for (int s = 1; s <= 10; ++s) names.push_back("Section " + std::to_string(s));
    ReportFixture data(names, 1);
    data.writeNumberedCategoryNames();
    data.writeTestNumber(2);
    // One wrong answer makes 449 of 450, or 99.8, which rounds to 100. The product 100 x 449 is
    // 44900, above the signed 16-bit limit of 32767.
    for (int s = 1; s <= 10; ++s) data.writeSection(s, {{s == 1 ? 44 : 45, 45}});
    const RecordedRun r = runRecorded("TALLY", "<Enter> x <Esc>", tally::run);
    const proctor::Screen& s = r.screens.at(1);
    expectEntry(s, 3, 1, "Category 1", 100);
    EXPECT_EQ(textAt(s, 5, 1, 29), "Total Test Percentage:  100 %");
}

// n categories in one section, category c with c - 1 of 100 right, so the
// list stands in category order.
RecordedRun compositeOf(int n, std::string_view script = "<Enter> x <Esc>") {
    ReportFixture data({"Only"}, n);
    data.writeNumberedCategoryNames();
    data.writeTestNumber(1);
    std::vector<CategoryRecord> records;
    // Out of 100 items the percentage is exactly c - 1, so no two categories tie.
    for (int c = 1; c <= n; ++c) records.push_back({c - 1, 100});
    data.writeSection(1, records);
    return runRecorded("TALLY", script, tally::run);
}

TEST(ReportListTest, TwentyFirstEntryStartsTheRightColumn) {
    const RecordedRun r = compositeOf(21);
    const proctor::Screen& s = r.screens.at(1);
    expectEntry(s, 22, 1, "Category 20", 19);
    expectEntry(s, 3, 45, "Category 21", 20);
    // Column 74, 29 after column 45, is the sign space, so the digits start at 75.
    EXPECT_EQ(s.cell(3, 74).ch, ' ');
    EXPECT_EQ(textAt(s, 3, 75, 3), "20 ");
    // Entry 21 took row 3, so the next free row is 4 and the total goes to row 5.
    EXPECT_EQ(textAt(s, 5, 45, 23), "Total Test Percentage: ");
}

TEST(ReportListTest, TotalAfterExactlyTwentyEntriesStandsAtRowFourColumnFortyFive) {
    const RecordedRun r = compositeOf(20);
    // 0 to 19 right add up to 190 of 2000, or 9.5, shown as 10.
    EXPECT_EQ(textAt(r.screens.at(1), 4, 45, 28), "Total Test Percentage:  10 %");
    EXPECT_EQ(textAt(r.screens.at(1), 3, 45, 35), std::string(35, ' '));
}

TEST(ReportListTest, FortyEntriesFillOnePageAndTheTotalGoesOnToTheNext) {
    // The first x turns the page after entry 40, and the second ends the report.
    const RecordedRun r = compositeOf(40, "<Enter> x x <Esc>");
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    const proctor::Screen& first = r.screens.at(1);
    expectEntry(first, 3, 1, "Category 1", 0);
    expectEntry(first, 22, 45, "Category 40", 39);
    EXPECT_EQ(textAt(first, 24, 26, 28), "Press any key to continue...");
    const proctor::Screen& second = r.screens.at(2);
    EXPECT_EQ(textAt(second, 3, 1, 80), std::string(80, ' '));
    // 0 to 39 right add up to 780 of 4000, or 19.5, shown as 20. No entry follows on this page, so
    // row 3 stays free and the total stands below it.
    EXPECT_EQ(textAt(second, 4, 1, 28), "Total Test Percentage:  20 %");
    // Entry 40 stood here on the first page, so this shows that the right column was blanked too.
    EXPECT_EQ(textAt(second, 22, 45, 11), std::string(11, ' '));
    // Blanking covers rows 3 to 22 only, so the rule on row 2 must survive the page break.
    EXPECT_EQ(textAt(second, 2, 2, 78), std::string(78, '\xCD'));
}

TEST(ReportListTest, MoreThanFortyEntriesGoOnToASecondPage) {
    const RecordedRun r = compositeOf(45, "<Enter> x x <Esc>");
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    const proctor::Screen& first = r.screens.at(1);
    expectEntry(first, 22, 45, "Category 40", 39);
    EXPECT_EQ(textAt(first, 24, 26, 28), "Press any key to continue...");
    const proctor::Screen& second = r.screens.at(2);
    const std::string title = "TEST # 1 COMPOSITE RESULTS: Sections 1 -  1";
    EXPECT_NE(second.rowText(1).find(title), std::string::npos);
    // Entry 41 starts again on row 3, so entry c is on row c - 38 and entry 45 on row 7. Row 8
    // stays empty and the total takes row 9.
    for (int c = 41; c <= 45; ++c)
        expectEntry(second, c - 38, 1, "Category " + std::to_string(c), c - 1);
    EXPECT_EQ(textAt(second, 8, 1, 80), std::string(80, ' '));
    EXPECT_EQ(textAt(second, 3, 45, 36), std::string(36, ' '));
    // 990 of 4500.
    EXPECT_EQ(textAt(second, 9, 1, 28), "Total Test Percentage:  22 %");
    EXPECT_EQ(textAt(second, 24, 26, 28), "Press any key to continue...");
    // One tone for each entry over both pages; turning the page adds none.
    EXPECT_EQ(countSounds(r, "tone 111 1"), 45);
    // After the second page's key the menu.
    EXPECT_NE(r.screens.at(3).rowText(1).find("Topic Breakdown"), std::string::npos);
}

}  // namespace
}  // namespace tally
