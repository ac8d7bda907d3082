// SPDX-License-Identifier: MIT
#pragma once
// Test support for the report programs: a data directory with PARMS.TXT,
// CATNAMES, TARGET.TST and the results files, and a run of a program that
// keeps the screen as it stood at each key.

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_console.h"
#include "tests/support/test_files.h"

namespace proctor::testing {

// One category record: correct, items.
using CategoryRecord = std::pair<int, int>;

// A results file in the engine's byte form: " 3 , 5 " records, "$", then
// one number record per missed item.
std::string resultsFileText(const std::vector<CategoryRecord>& records,
                            const std::vector<int>& missed);

// A fresh current directory holding PARMS.TXT; the data files go under its
// prefix "DATA\", the directory DATA.
class ReportFixture {
  public:
    explicit ReportFixture(std::vector<std::string> sectionNames, int categoryCount,
                           std::string packageTitle = "Practice Test");

    void writeCategoryNames(const std::vector<std::string>& names);
    // "Category 1", "Category 2", ...
    void writeNumberedCategoryNames();
    void writeTestNumber(int number);
    void writeSection(int section, const std::vector<CategoryRecord>& records,
                      const std::vector<int>& missed = {});
    void writeSectionBytes(int section, std::string_view bytes);
    void removeSection(int section);

    const std::string& dataDir() const { return dataDir_; }
    int categoryCount() const { return categoryCount_; }

  private:
    std::string dataDir_;
    int categoryCount_;
};

// How a run went: its end, the screen at each key taken from the script
// (screens[i] when the i-th key was read) and at the end, and the sounds.
struct RecordedRun {
    Outcome outcome;
    std::vector<Screen> screens;
    Screen last;
    std::vector<std::string> sounds;
};

// Runs `body` on a test console named `program` with `script`; `setUp`
// may prepare the console first (function-key strings, carried screen).
RecordedRun runRecorded(const std::string& program, std::string_view script,
                        const std::function<void(Console&)>& body,
                        const std::function<void(Console&)>& setUp = {},
                        std::vector<std::string> missing = {});

// The sounds equal to `sound` ("tone 111 1").
int countSounds(const RecordedRun& run, std::string_view sound);

}  // namespace proctor::testing
