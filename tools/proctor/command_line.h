#pragma once
// The proctor command's arguments, read into one record. The commands
// come first, as in git: `proctor new` is the command, `proctor ./new`
// runs the test in a folder named new.

#include <optional>
#include <string>
#include <vector>

namespace proctor_cmd {

enum class Command { Run, New, Results, Help, Version };

struct Invocation {
    Command command = Command::Run;
    std::string dir = ".";              // Run, New: the test's directory
    bool force = false;                 // New: lay out over an existing test
    std::vector<std::string> from;      // New: a source folder, or item files to import
    std::vector<std::string> importOptions;  // New: passed on to itembank import (--encoding)
    std::vector<std::string> passOn;    // Results: the arguments for proctor-results
};

// The invocation, or nullopt with `error` set to what was wrong.
std::optional<Invocation> readCommandLine(const std::vector<std::string>& args, std::string& error);

// The text of `proctor --help`.
std::string usageText();

}  // namespace proctor_cmd
