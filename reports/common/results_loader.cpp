// SPDX-License-Identifier: MIT
#include "reports/common/results_loader.h"

#include <functional>

#include "console/failure.h"
#include "console/files.h"

namespace proctor {

namespace {

// What the armed loading failure trap does with a failure: true goes on
// with the next section (a file that ends early ends its section), false
// ends the loading. Either way what was read stays.
using LoadingTrap = std::function<bool(const Failure&)>;

// Any other failure, such as a missing file or a number too large, gives false and so stops the
// loading at that section.
bool nextSectionAfter(const Failure& failure) {
    return failure.number() == err::kInputPastEnd;
}

// Reads one section's file into the table. Arms `trap` at the point the
// plan names; before that a failure is not the loader's own.
void loadSection(TextReader& in, const ResultsPlan& plan, int s, ResultsTable& table,
                 LoadingTrap& trap) {
    for (int c = 1; c <= table.categoryCount; ++c) {
        // Called before the read, so it also reports a record whose reading then fails.
        if (plan.beforeCategoryRecord) plan.beforeCategoryRecord(s);
        // Both numbers are read before either is stored: a file that ends after " 2 , " leaves
        // this row at 0 and adds nothing to the sums.
        const int right = in.readInteger();
        const int total = in.readInteger();
        table.correct[s][c] = right;
        table.items[s][c] = total;
        // The sums grow with the rows, so they agree with them even if the file breaks off later.
        // They must be 0 when the section starts.
        table.sectionCorrect[s] += right;
        table.sectionItems[s] += total;
    }
    // Leaves before the trap can be armed, so under such a plan every failure reaches the caller.
    if (plan.categoryRecordsOnly) return;
    // The trap belongs to the caller's loop and stays armed: later sections run under it from
    // their first record on.
    if (plan.trap == ResultsTrap::AfterCategoryRecords) trap = nextSectionAfter;
    in.readField();  // the separator; its text is not looked at
    if (plan.trap == ResultsTrap::AfterSeparator) trap = nextSectionAfter;
    for (int k = 1; !in.atEnd(); ++k) {
        // Tested before the read, so entries 1 to 45 are already stored when a 46th turns up.
        if (k > ResultsTable::kMaxMissed)
            throw Failure(err::kSubscript, "more than 45 missed items");
        table.missed[s][k] = in.readInteger();
    }
}

}  // namespace

ResultsTable loadResults(const InstallationParameters& parms, const ResultsPlan& plan) {
    ResultsTable table;
    loadResultsInto(parms, plan, table);
    return table;
}

void loadResultsInto(const InstallationParameters& parms, const ResultsPlan& plan,
                     ResultsTable& table) {
    // Clears the sums too, which loadSection only ever adds to.
    table = ResultsTable{};
    table.sectionCount = parms.sectionCount;
    table.categoryCount = parms.categoryCount;
    // The counts become array indexes below, so they are checked before any file is opened. A
    // count of 0 passes and its loops do nothing.
    if (table.sectionCount < 0 || table.sectionCount > ResultsTable::kMaxSections ||
        table.categoryCount < 0 || table.categoryCount > ResultsTable::kMaxCategories) {
        throw Failure(err::kSubscript, "section or category count out of range");
    }
    LoadingTrap trap;  // empty until armed
    for (int s = 1; s <= table.sectionCount; ++s) {
        try {
            // Opened inside the try, so that a missing file also goes to the trap.
            TextReader in(parms.sectionFile("SECTRES.", s));
            loadSection(in, plan, s, table, trap);
        } catch (const Failure& failure) {
            // An empty trap tests false, and the failure goes on to the caller unchanged.
            if (!trap) throw;
            // Stopping here leaves the later sections at 0 in the table, as the reset made them.
            if (!trap(failure)) break;
        }
    }
    // Formed after the loop, so a section that was cut short counts with the records it did give.
    for (int s = 1; s <= table.sectionCount; ++s) {
        table.testCorrect += table.sectionCorrect[s];
        table.testItems += table.sectionItems[s];
    }
}

void loadSectionResults(const InstallationParameters& parms, int section, ResultsTable& table) {
    if (section < 1 || section > ResultsTable::kMaxSections)
        throw Failure(err::kSubscript, "section " + std::to_string(section) + " out of range");
    TextReader in(parms.sectionFile("SECTRES.", section));
    loadSectionResults(in, section, table);
}

void loadSectionResults(TextReader& in, int section, ResultsTable& table) {
    if (section < 1 || section > ResultsTable::kMaxSections)
        throw Failure(err::kSubscript, "section " + std::to_string(section) + " out of range");
    LoadingTrap trap;  // the default plan arms none
    loadSection(in, ResultsPlan{}, section, table, trap);
}

// Works on the lines alone and fills no table; a file with fewer lines than categories is a
// failure, not a false.
bool missedListHasEmptyPlace(const InstallationParameters& parms, int section) {
    TextReader in(parms.sectionFile("SECTRES.", section));
    for (int c = 1; c <= parms.categoryCount; ++c) in.readLine();
    // A file that ends with its category records has no list, hence no empty place.
    if (in.atEnd()) return false;
    in.readLine();  // the separator
    while (!in.atEnd()) {
        const std::string line = in.readLine();
        // Blanks around the number are cut off before comparing, so " 0 " counts and " 10 " does
        // not; a line of blanks only is passed over.
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos &&
            line.substr(first, line.find_last_not_of(' ') - first + 1) == "0")
            return true;
    }
    return false;
}

std::vector<std::string> readCategoryNames(const InstallationParameters& parms) {
    TextReader in(parms.dataFile("CATNAMES"));
    return readCategoryNames(parms, in);
}

std::vector<std::string> readCategoryNames(const InstallationParameters& parms, TextReader& in) {
    std::vector<std::string> names;
    for (int c = 1; c <= parms.categoryCount; ++c) names.push_back(in.readLine());
    return names;
}

int readTestNumber(const InstallationParameters& parms) {
    TextReader in(parms.dataFile("TARGET.TST"));
    return in.readInteger();
}

}  // namespace proctor
