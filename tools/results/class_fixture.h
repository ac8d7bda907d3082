// SPDX-License-Identifier: MIT
#pragma once
// Test support: a small class made by the real programs. Each student's
// directory is a copy of the sample test; the sections are taken by
// CHOOSER and EXAMRUN in the headless console, as a student would.

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace results::testing {

struct ClassDirectories {
    std::string root;
    std::string ada;  // section 1 taken: 9 of 13, items 2 5 9 11 13 missed
    std::string ben;  // nothing taken
    std::string cy;   // section 1 taken, its results file cut short
    std::string dee;  // sections 1 and 2 taken (only with `withDee`)
};

// Built once per test program, under a temporary directory. Ada's CATNAMES
// names topic 1 "Fractions & D\x82cimals <1>" (code page 437).
const ClassDirectories& smallClass();
const ClassDirectories& classWithDee();

// Thirty students of the sample, each taken by the real programs with
// answers of their own: most take section 1 in Test mode, some in Tutor
// mode, some section 2 as well, some leave section 1 early, some erase
// their results and take it again, one never starts; one has a name of 200
// characters. The class directory holds them and nothing else.
struct ThirtyStudents {
    std::string root;
    std::vector<std::string> names;  // in the order made (not sorted)
};
const ThirtyStudents& classOfThirty();

// A copy of `from` (a student's directory) at `to`.
void copyStudent(const std::string& from, const std::string& to);

using ProcessResult = proctor::testing::ChildRun;
// Runs `program` with `arguments` in `directory`, with `environment`
// ("NAME=value") added, its output and errors captured.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         const std::vector<std::string>& environment = {});

// $PROCTOR_BIN_DIR/name.
std::string programPath(const std::string& name);

}  // namespace results::testing
