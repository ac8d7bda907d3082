// SPDX-License-Identifier: MIT
#include "reports/tally/tally.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/report_data.h"

namespace tally {
namespace {

using namespace proctor::testing;

// Runs the whole program on prepared data files with scripted keys and reads the recorded screens,
// so loading is judged by what reaches the menu and the reports. The fixture writes three sections
// of one category each, as pairs of correct answers and items: 1 of 2, 2 of 2 and 0 of 2. Each
// test may damage or remove a file before the run starts, because the program loads its data once.
// The composite total then tells which sections were counted.
class TallyLoadingTest : public ::testing::Test {
  protected:
    TallyLoadingTest() : data_({"One", "Two", "Three"}, 1) {
        data_.writeNumberedCategoryNames();
        data_.writeTestNumber(4);
        data_.writeSection(1, {{1, 2}});
        data_.writeSection(2, {{2, 2}});
        data_.writeSection(3, {{0, 2}});
    }
    // The composite report's total line.
    std::string compositeTotal() {
        // Enter takes the composite entry, on which the menu opens, x ends the wait after the
        // report, and Esc leaves. A screen is recorded at each key wait, so index 1 is the report.
        const RecordedRun r = runRecorded("TALLY", "<Enter> x <Esc>", tally::run);
        EXPECT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
        return textAt(r.screens.at(1), 5, 1, 28);
    }
    ReportFixture data_;
};

TEST_F(TallyLoadingTest, ShowsTheLoadingScreenFirst) {
    data_.removeSection(1);
    const RecordedRun r = runRecorded("TALLY", "<Esc>", tally::run);
    EXPECT_EQ(textAt(r.last, 12, 30, 21), "One moment, please...");
    EXPECT_EQ(textAt(r.last, 14, 34, 13), "Loading data.");
}

TEST_F(TallyLoadingTest, AllSectionsPooled) {
    // 1 + 2 + 0 correct of 2 + 2 + 2 items: 3 of 6.
    EXPECT_EQ(compositeTotal(), "Total Test Percentage:  50 %");
}

TEST_F(TallyLoadingTest, FirstFileMissingEndsTheProgram) {
    data_.removeSection(1);
    const RecordedRun r = runRecorded("TALLY", "<Esc>", tally::run);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, 53);
}

TEST_F(TallyLoadingTest, MissingCategoryNamesEndTheProgram) {
    std::filesystem::remove(data_.dataDir() + "/CATNAMES");
    const RecordedRun r = runRecorded("TALLY", "<Esc>", tally::run);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, 53);
}

TEST_F(TallyLoadingTest, ShortLaterFileEndsOnlyThatSection) {
    data_.writeSectionBytes(2, "");
    // Sections 1 and 3: 1 of 4.
    EXPECT_EQ(compositeTotal(), "Total Test Percentage:  25 %");
}

TEST_F(TallyLoadingTest, MissingLaterFileStopsTheLoading) {
    data_.removeSection(2);
    // Section 1 only: 1 of 2.
    EXPECT_EQ(compositeTotal(), "Total Test Percentage:  50 %");
}

TEST_F(TallyLoadingTest, FirstFileWithoutItsListStillLoadsTheRest) {
    data_.writeSectionBytes(1, " 1 , 2 \r\n");
    EXPECT_EQ(compositeTotal(), "Total Test Percentage:  50 %");
}

}  // namespace
}  // namespace tally
