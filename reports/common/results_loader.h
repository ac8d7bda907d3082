// SPDX-License-Identifier: MIT
#pragma once
// The results of a taken test as the report programs see them: every
// section's SECTRES. file read into one table of counts and missed items,
// with the category names of CATNAMES and the test number of TARGET.TST.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/parms.h"

namespace proctor {

class TextReader;

struct ResultsTable {
    static constexpr int kMaxSections = InstallationParameters::kMaxSections;
    static constexpr int kMaxCategories = InstallationParameters::kMaxCategories;
    static constexpr int kMaxMissed = 45;

    int sectionCount = 0;
    int categoryCount = 0;
    // Index 0 of every table is never filled: sections 1..10, categories
    // 1..45, missed entries 1..45 (0 where there is none).
    std::array<std::array<int, kMaxCategories + 1>, kMaxSections + 1> correct{};
    std::array<std::array<int, kMaxCategories + 1>, kMaxSections + 1> items{};
    std::array<std::array<int, kMaxMissed + 1>, kMaxSections + 1> missed{};
    std::array<int, kMaxSections + 1> sectionCorrect{};
    std::array<int, kMaxSections + 1> sectionItems{};
    int testCorrect = 0;
    int testItems = 0;
};

// Where the loading failure trap is armed. Before that point a failure
// goes on to the caller (and ends the program); after it, a file that
// ends early ends only its own section, and any other failure stops the
// loading with what was read so far.
enum class ResultsTrap {
    None,                  // never armed
    AfterCategoryRecords,  // after the first section's category records
    AfterSeparator,        // after the first section's separator record
};

struct ResultsPlan {
    ResultsTrap trap = ResultsTrap::None;
    // Read only the category records of each file, not the separator or
    // the missed-item list.
    bool categoryRecordsOnly = false;
    // Called before each category record is read, with its section number.
    std::function<void(int section)> beforeCategoryRecord;
};

// Reads SECTRES. + digit of every section 1..sectionCount under the data
// path prefix and forms the section and test sums. A category record is
// taken whole or not at all. More than 45 missed-item entries is failure 9.
ResultsTable loadResults(const InstallationParameters& parms, const ResultsPlan& plan);
// The same, into `table` where it stands (it is started afresh): the
// table is some 6 kB, and a copy of it is a frame of stack touched for
// nothing. A failure that goes to the caller leaves it part read.
void loadResultsInto(const InstallationParameters& parms, const ResultsPlan& plan,
                     ResultsTable& table);

// Reads the one file of `section` into `table`, whose category count must
// be set: its rows, its sums and its missed-item list. Every failure goes
// to the caller, with what was read before it left in the table.
void loadSectionResults(const InstallationParameters& parms, int section, ResultsTable& table);
// The same from `in`, the section's file read already.
void loadSectionResults(TextReader& in, int section, ResultsTable& table);

// Whether the missed-item list of `section`'s file holds an empty place (a
// 0): a new test and an erase fill all 45 with 0, the engine writes only
// item numbers. For a test without topics, whose file has no category
// records, this is what tells a section never taken from one taken.
bool missedListHasEmptyPlace(const InstallationParameters& parms, int section);

// The first categoryCount lines of CATNAMES, each taken whole; entry c at
// [c - 1]. Failure 62 when the file holds fewer lines.
std::vector<std::string> readCategoryNames(const InstallationParameters& parms);
// The same from `in`, CATNAMES read already.
std::vector<std::string> readCategoryNames(const InstallationParameters& parms, TextReader& in);

// The first field of TARGET.TST as an integer.
int readTestNumber(const InstallationParameters& parms);

}  // namespace proctor
