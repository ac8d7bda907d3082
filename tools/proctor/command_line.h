// SPDX-License-Identifier: MIT
#pragma once
// The proctor command's arguments, read into one record. The commands
// come first, as in git: `proctor new` is the command, `proctor ./new`
// runs the test in a folder named new.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace proctor_cmd {

enum class Command { Run, New, Check, Results, Serve, Version };

struct Invocation {
    Command command = Command::Run;
    std::string dir = ".";          // Run, New, Check: the test's directory
    bool force = false;             // New: lay out over an existing test
    std::vector<std::string> from;  // New: a source folder, or item files to import
    // New: passed on to itembank import (--split, --draw N, --seed S,
    // --verbose, --encoding NAME, --topic-level N).
    std::vector<std::string> importOptions;
    bool split = false;               // New: a bank too large for a test as DIR-1, DIR-2, ...
    std::string title;                // New: the package title
    std::string perSection;           // New: items a section, for the import
    std::string sectionBy;            // New: "category", for the import
    std::string students;             // New: a roster; DIR is the class's directory
    std::vector<std::string> passOn;  // Results, Serve: the arguments for the tool
};

// The invocation; or nullopt and the exit status in `status` when the
// words asked for a help (printed on `out`, 0) or were a usage error
// (printed on `err`, 2).
std::optional<Invocation> readCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                          std::ostream& err, int& status);

// The commands, for the nearest one to a directory that is not there.
const std::vector<std::string>& commandNames();

}  // namespace proctor_cmd
