// SPDX-License-Identifier: MIT
#pragma once
// How a program ends: by handing control to another program, or by ending
// the package. Both unwind the running program (files close) before the
// console carries them out.

#include <functional>
#include <string>
#include <string_view>

namespace proctor {

// Thrown by Console::runProgram; carried out by runConsoleProgram.
class HandOff {
  public:
    HandOff(std::string program, std::string path, bool leavesPackage = false)
        : program_(std::move(program)), path_(std::move(path)), leavesPackage_(leavesPackage) {}
    // The program's name as its executable spells it ("CHOOSER").
    const std::string& program() const { return program_; }
    const std::string& path() const { return path_; }
    // The next program is not one of the package's (the site's own menu).
    bool leavesPackage() const { return leavesPackage_; }

  private:
    std::string program_;
    std::string path_;
    bool leavesPackage_;
};

// Thrown by Console::endProgram.
struct ProgramEnd {
    int status = 0;
    // A line for standard error once the terminal is restored ("" for none).
    std::string report;
};

// Resolves a program name to the path of its executable, or "" when there
// is none.
using ProgramFinder = std::function<std::string(std::string_view name)>;

// The executable in the running program's directory whose name matches
// `name` without regard to case. Never a shell, never PATH.
std::string findSiblingProgram(std::string_view name);
// The same in a given directory: `name` itself when it is a regular
// executable file, else the lowest (in byte order) of the names that match
// it without regard to case and are.
std::string findProgramIn(const std::string& directory, std::string_view name);
// The running executable's directory ("" when it cannot be found). A
// program started by a hand-off takes it from the path it was started by,
// which the previous program found, instead of looking again.
std::string runningProgramDirectory(bool startedByHandOff);

}  // namespace proctor
