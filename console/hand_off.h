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
    HandOff(std::string program, std::string path)
        : program_(std::move(program)), path_(std::move(path)) {}
    // The program's name as its executable spells it ("CHOOSER").
    const std::string& program() const { return program_; }
    const std::string& path() const { return path_; }

  private:
    std::string program_;
    std::string path_;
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
// The same in a given directory.
std::string findProgramIn(const std::string& directory, std::string_view name);

}  // namespace proctor
