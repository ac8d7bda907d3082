#include "reports/common/results_loader.h"

#include "console/failure.h"
#include "console/files.h"

namespace proctor {

namespace {

// Reads one section's file into the table. Sets `armed` at the point the
// plan names, so that the caller knows which failures are its own.
void loadSection(const InstallationParameters& parms, const ResultsPlan& plan, int s,
                 ResultsTable& table, bool& armed) {
    TextReader in(parms.sectionFile("SECTRES.", s));
    for (int c = 1; c <= table.categoryCount; ++c) {
        if (plan.beforeCategoryRecord) plan.beforeCategoryRecord(s);
        const int right = in.readInteger();
        const int total = in.readInteger();
        table.correct[s][c] = right;
        table.items[s][c] = total;
        table.sectionCorrect[s] += right;
        table.sectionItems[s] += total;
    }
    if (plan.categoryRecordsOnly) return;
    if (plan.trap == ResultsTrap::AfterCategoryRecords) armed = true;
    in.readField();  // the separator; its text is not looked at
    if (plan.trap == ResultsTrap::AfterSeparator) armed = true;
    for (int k = 1; !in.atEnd(); ++k) {
        if (k > ResultsTable::kMaxMissed)
            throw Failure(err::kSubscript, "more than 45 missed items");
        table.missed[s][k] = in.readInteger();
    }
}

}  // namespace

ResultsTable loadResults(const InstallationParameters& parms, const ResultsPlan& plan) {
    ResultsTable table;
    table.sectionCount = parms.sectionCount;
    table.categoryCount = parms.categoryCount;
    if (table.sectionCount < 0 || table.sectionCount > ResultsTable::kMaxSections ||
        table.categoryCount < 0 || table.categoryCount > ResultsTable::kMaxCategories) {
        throw Failure(err::kSubscript, "section or category count out of range");
    }
    bool armed = false;
    for (int s = 1; s <= table.sectionCount; ++s) {
        try {
            loadSection(parms, plan, s, table, armed);
        } catch (const Failure& failure) {
            if (!armed) throw;
            // A file that ends early ends its section; anything else ends
            // the loading. Either way what was read stays.
            if (failure.number() == err::kInputPastEnd) continue;
            break;
        }
    }
    for (int s = 1; s <= table.sectionCount; ++s) {
        table.testCorrect += table.sectionCorrect[s];
        table.testItems += table.sectionItems[s];
    }
    return table;
}

std::vector<std::string> readCategoryNames(const InstallationParameters& parms) {
    TextReader in(parms.dataFile("CATNAMES"));
    std::vector<std::string> names;
    for (int c = 1; c <= parms.categoryCount; ++c) names.push_back(in.readLine());
    return names;
}

int readTestNumber(const InstallationParameters& parms) {
    TextReader in(parms.dataFile("TARGET.TST"));
    return in.readInteger();
}

}  // namespace proctor
