// SPDX-License-Identifier: MIT
#pragma once
// A program's main(): sets up the console (terminal, or headless when
// PROCTOR_KEYS is set), takes over the state carried from the previous
// program, runs the program and carries out how it ended.
//
//   int main() { return proctor::runConsoleProgram("CHOOSER", chooser::run); }

#include <functional>

#include "console/console.h"

namespace proctor {

// Runs `body` and then: a HandOff execs the next program; a ProgramEnd or
// a normal return ends the package (status 0 unless given); a Failure that
// reaches here is reported in one line on standard error after the
// terminal is restored, with status 1. Returns only the exit status.
int runConsoleProgram(const char* programName, const std::function<void(Console&)>& body);

}  // namespace proctor
