// SPDX-License-Identifier: MIT
#include "reports/common/results_loader.h"

#include <gtest/gtest.h>

#include "console/failure.h"
#include "tests/support/report_data.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

using testing::dosText;
using testing::makeTempDir;
using testing::writeFile;

using testing::resultsFileText;

// Gives each test its own directory and parameters for three sections of two categories. A test
// writes the files it needs with section(), changes parms_ first if it wants other counts, and
// then loads; a section it does not write has no file.
class ResultsLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir();
        parms_.sectionCount = 3;
        parms_.categoryCount = 2;
        // The slash is part of the prefix, so the loader looks for the same path that section()
        // writes.
        parms_.dataPathPrefix = dir_ + "/";
    }
    void section(int s, std::string_view bytes) {
        // The file name ends in a single digit, so section 10 is written as SECTRES.0.
        writeFile(dir_ + "/SECTRES." + std::to_string(s % 10), bytes);
    }
    ResultsTable load(ResultsTrap trap) {
        ResultsPlan plan;
        plan.trap = trap;
        return loadResults(parms_, plan);
    }

    std::string dir_;
    InstallationParameters parms_;
};

// The three files differ in their lists: two entries, no entry at all, and entries that are all 0.
// The last two must look alike in the table.
TEST_F(ResultsLoaderTest, ReadsCountsMissedItemsAndSums) {
    section(1, resultsFileText({{3, 5}, {1, 4}}, {2, 7}));
    section(2, resultsFileText({{0, 2}, {6, 6}}, {}));
    // The two zeros are appended behind the separator that ends the helper's text, so they are
    // read as missed entries 1 and 2.
    section(3, resultsFileText({{4, 4}, {0, 0}}, {}) + dosText({" 0 ", " 0 "}));
    const ResultsTable t = load(ResultsTrap::AfterCategoryRecords);

    EXPECT_EQ(t.correct[1][1], 3);
    EXPECT_EQ(t.items[1][1], 5);
    EXPECT_EQ(t.correct[2][2], 6);
    // Section 1 has 3 + 1 right of 5 + 4 items, giving 4 of 9.
    EXPECT_EQ(t.sectionCorrect[1], 4);
    EXPECT_EQ(t.sectionItems[1], 9);
    EXPECT_EQ(t.sectionCorrect[3], 4);
    EXPECT_EQ(t.sectionItems[3], 4);
    EXPECT_EQ(t.testCorrect, 4 + 6 + 4);
    EXPECT_EQ(t.testItems, 9 + 8 + 4);
    EXPECT_EQ(t.missed[1][1], 2);
    EXPECT_EQ(t.missed[1][2], 7);
    // Only two entries were written, so the third keeps the 0 it was reset to.
    EXPECT_EQ(t.missed[1][3], 0);
    EXPECT_EQ(t.missed[2][1], 0);
    EXPECT_EQ(t.missed[3][1], 0);
}

// Each section gets its own number as its correct count and as its missed item, so data from a
// wrong file would show at once.
TEST_F(ResultsLoaderTest, SectionTenReadsTheFileEndingInZero) {
    parms_.sectionCount = 10;
    parms_.categoryCount = 1;
    for (int s = 1; s <= 10; ++s) section(s, resultsFileText({{s, 10}}, {s}));
    const ResultsTable t = load(ResultsTrap::AfterCategoryRecords);
    EXPECT_EQ(t.correct[10][1], 10);
    EXPECT_EQ(t.missed[10][1], 10);
    // Ten sections of ten items each.
    EXPECT_EQ(t.testItems, 100);
}

// What each trap does with a broken file, section by section: the correct
// counts of category 1 of the three sections, or the failure that ends
// the program.
struct TrapCase {
    const char* name;
    ResultsTrap trap;
    std::string first, second;  // section 1 and 2 files ("" = missing)
    int failure;                // 0: loading goes on to the end
    // Entry 0 is a filler, so that the expected values can be indexed by section number like the
    // table itself.
    std::array<int, 4> category1;
    std::array<int, 4> firstMissed;  // missed[s][1]
    // GoogleTest finds this by its name and prints the case's title; without it a failing case
    // would be shown as raw bytes.
    friend void PrintTo(const TrapCase& c, std::ostream* os) { *os << c.name; }
};

// Takes the directory, parameters and helpers of the plain fixture and adds the case as a
// parameter.
class ResultsTrapTest : public ResultsLoaderTest, public ::testing::WithParamInterface<TrapCase> {};

TEST_P(ResultsTrapTest, KeepsWhatWasReadAndGoesOnOrStops) {
    const TrapCase& c = GetParam();
    if (!c.first.empty()) section(1, c.first);
    if (!c.second.empty()) section(2, c.second);
    // Section 3 is good in every case, so its values show whether loading went on (3 and 9) or
    // stopped before it (0 and 0).
    section(3, resultsFileText({{3, 3}, {1, 1}}, {9}));
    if (c.failure != 0) {
        try {
            load(c.trap);
            FAIL() << c.name << ": no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), c.failure) << c.name;
        }
        // The failure left load() without a table, so there is nothing more to compare.
        return;
    }
    const ResultsTable t = load(c.trap);
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(t.correct[s][1], c.category1[s]) << c.name << " section " << s;
        EXPECT_EQ(t.missed[s][1], c.firstMissed[s]) << c.name << " section " << s;
    }
    // Summed again from the sections, so the test total is checked against what was kept, broken
    // files included.
    int sum = 0;
    for (int s = 1; s <= 3; ++s) sum += t.sectionCorrect[s];
    EXPECT_EQ(t.testCorrect, sum) << c.name;
}

const std::string kGood1 = resultsFileText({{1, 2}, {1, 1}}, {4});
const std::string kGood2 = resultsFileText({{2, 2}, {0, 1}}, {5});
// Both category records are complete but the separator is absent, so it is the separator read that
// runs past the end.
const std::string kRecordsOnly1 = " 1 , 2 \r\n 1 , 1 \r\n";
const std::string kRecordsOnly2 = " 2 , 2 \r\n 0 , 1 \r\n";

// The cases pair a broken file with an arming point. The same first file without a separator goes
// on under AfterCategoryRecords, because the trap is armed just before the separator read, and
// ends with 62 under AfterSeparator, because it is not armed yet. Among later files, one that ends
// early costs only its own remaining records, so section 3 still shows 3 and 9. A missing file or
// a number too large stops everything: with 99999 in the second record, section 2 keeps the 2 of
// its first record and section 3 stays at 0.
INSTANTIATE_TEST_SUITE_P(
    Traps, ResultsTrapTest,
    ::testing::Values(TrapCase{"all present",
                               ResultsTrap::AfterCategoryRecords,
                               kGood1,
                               kGood2,
                               0,
                               {0, 1, 2, 3},
                               {0, 4, 5, 9}},
                      TrapCase{"first missing ends the program",
                               ResultsTrap::AfterCategoryRecords,
                               "",
                               kGood2,
                               53,
                               {},
                               {}},
                      TrapCase{"first short in its records ends the program",
                               ResultsTrap::AfterCategoryRecords,
                               " 1 , 2 \r\n",
                               kGood2,
                               62,
                               {},
                               {}},
                      TrapCase{"first without separator goes on (topic report)",
                               ResultsTrap::AfterCategoryRecords,
                               kRecordsOnly1,
                               kGood2,
                               0,
                               {0, 1, 2, 3},
                               {0, 0, 5, 9}},
                      TrapCase{"first without separator ends the program (items missed)",
                               ResultsTrap::AfterSeparator,
                               kRecordsOnly1,
                               kGood2,
                               62,
                               {},
                               {}},
                      TrapCase{"later short file ends its section",
                               ResultsTrap::AfterCategoryRecords,
                               kGood1,
                               " 2 , 2 \r\n",
                               0,
                               {0, 1, 2, 3},
                               {0, 4, 0, 9}},
                      TrapCase{"later file ending inside a record loses that record",
                               ResultsTrap::AfterCategoryRecords,
                               kGood1,
                               " 2 , ",
                               0,
                               {0, 1, 0, 3},
                               {0, 4, 0, 9}},
                      TrapCase{"later file without list ends its section",
                               ResultsTrap::AfterSeparator,
                               kGood1,
                               kRecordsOnly2,
                               0,
                               {0, 1, 2, 3},
                               {0, 4, 0, 9}},
                      TrapCase{"later missing file stops the loading",
                               ResultsTrap::AfterCategoryRecords,
                               kGood1,
                               "",
                               0,
                               {0, 1, 0, 0},
                               {0, 4, 0, 0}},
                      TrapCase{"later missing file stops the loading (items missed)",
                               ResultsTrap::AfterSeparator,
                               kGood1,
                               "",
                               0,
                               {0, 1, 0, 0},
                               {0, 4, 0, 0}},
                      TrapCase{"a number too large stops the loading",
                               ResultsTrap::AfterCategoryRecords,
                               kGood1,
                               " 2 , 2 \r\n 99999 , 1 \r\n$\r\n",
                               0,
                               {0, 1, 2, 0},
                               {0, 4, 0, 0}},
                      TrapCase{"no trap: a later missing file ends the program",
                               ResultsTrap::None,
                               kGood1,
                               "",
                               53,
                               {},
                               {}}),
    [](const ::testing::TestParamInfo<TrapCase>& trapCase) {
        // GoogleTest allows only letters, digits and underscores here, so "all present" becomes
        // all_present. The titles must still differ after this change, as test names have to be
        // unique.
        std::string name;
        for (const char* p = trapCase.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

// The 46th entry is a failure other than the end of input, so the armed trap stops the loading for
// good instead of passing to section 2.
TEST_F(ResultsLoaderTest, MoreThanFortyFiveMissedItemsStopsWithTheFirstFortyFive) {
    std::string list;
    for (int k = 1; k <= 46; ++k) list += " " + std::to_string(k) + " \r\n";
    // The helper's text with an empty list ends at the separator, and the 46 entries follow it.
    section(1, resultsFileText({{1, 1}, {1, 1}}, {}) + list);
    section(2, resultsFileText({{1, 1}, {1, 1}}, {3}));
    section(3, resultsFileText({{1, 1}, {1, 1}}, {3}));
    const ResultsTable t = load(ResultsTrap::AfterCategoryRecords);
    EXPECT_EQ(t.missed[1][45], 45);
    EXPECT_EQ(t.missed[2][1], 0);
    // Only section 1's two records of one item each were counted.
    EXPECT_EQ(t.testItems, 2);
}

// No trap is armed here, so a read of the absent separator in section 1 or 2 would throw and fail
// the test.
TEST_F(ResultsLoaderTest, RecordsOnlyPlanReadsNoSeparatorAndReportsEachRecord) {
    section(1, kRecordsOnly1);
    section(2, kRecordsOnly2);
    section(3, " 3 , 3 \r\n 1 , 1 \r\nanything at all");
    std::vector<int> seen;
    ResultsPlan plan;
    plan.categoryRecordsOnly = true;
    plan.beforeCategoryRecord = [&](int s) { seen.push_back(s); };
    const ResultsTable t = loadResults(parms_, plan);
    // Two categories in each of three sections give two calls per section, in reading order.
    EXPECT_EQ(seen, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(t.sectionCorrect[3], 4);
    EXPECT_EQ(t.testItems, 3 + 3 + 4);
}

// A comma and leading blanks belong to the name, and the fourth line is left unread because only
// three categories are set.
TEST_F(ResultsLoaderTest, CategoryNamesAreWholeLines) {
    parms_.categoryCount = 3;
    writeFile(dir_ + "/CATNAMES", dosText({"Algebra, linear", "  Geometry", "Sets", "extra"}));
    EXPECT_EQ(readCategoryNames(parms_),
              (std::vector<std::string>{"Algebra, linear", "  Geometry", "Sets"}));
}

TEST_F(ResultsLoaderTest, ShortCategoryNamesFileFails) {
    parms_.categoryCount = 3;
    // Two lines for three categories: the third read runs past the end.
    writeFile(dir_ + "/CATNAMES", dosText({"One", "Two"}));
    try {
        readCategoryNames(parms_);
        FAIL();
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), err::kInputPastEnd);
    }
}

TEST_F(ResultsLoaderTest, TestNumberIsTheFirstField) {
    // The comma ends the first field, so the 7 is not looked at.
    writeFile(dir_ + "/TARGET.TST", dosText({" 3 , 7 "}));
    EXPECT_EQ(readTestNumber(parms_), 3);
}

// Loading one section opens only that section's file, so section 1's broken file cannot keep
// section 2 from being read.
TEST_F(ResultsLoaderTest, OneSectionAloneReadsPastAnEarlierBrokenFile) {
    section(1, " 3 , 5 \r\n");  // ends in its second record
    section(2, resultsFileText({{0, 2}, {6, 6}}, {4}));
    ResultsTable t;
    // The single-section loader takes the category count from the table and does not set it; left
    // at 0 it would read no records.
    t.categoryCount = 2;
    try {
        loadSectionResults(parms_, 1, t);
        ADD_FAILURE() << "a short file read whole";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), err::kInputPastEnd);
    }
    EXPECT_EQ(t.sectionCorrect[1], 3);  // what came before the end stays
    // The same table is used again: the loader does not clear it, and the two sections fill
    // separate rows.
    loadSectionResults(parms_, 2, t);
    EXPECT_EQ(t.sectionCorrect[2], 6);
    EXPECT_EQ(t.sectionItems[2], 8);
    EXPECT_EQ(t.missed[2][1], 4);
    EXPECT_EQ(t.testItems, 0);  // the sums over the test are the whole loader's
}

}  // namespace
}  // namespace proctor
