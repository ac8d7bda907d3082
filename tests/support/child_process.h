// SPDX-License-Identifier: MIT
#pragma once
// Running a program as a test's child: in a directory of its own, with
// settings added to the environment, its output and errors captured.

#include <chrono>
#include <string>
#include <vector>

namespace proctor::testing {

struct ChildRun {
    // The exit status; 128 + the signal that ended it; -1 when it ran past
    // its time limit and was killed.
    int status = -1;
    std::string out;
    std::string err;
};

struct ChildOptions {
    // "NAME=value" settings added after PROCTOR_CONSOLE_STATE is taken away:
    // a child starts no hand-off chain but its own.
    std::vector<std::string> environment;
    // Zero: no limit.
    std::chrono::milliseconds timeLimit{0};
};

// Runs `program` (a path) with `arguments` in `directory`.
ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& directory, const ChildOptions& options = {});

}  // namespace proctor::testing
