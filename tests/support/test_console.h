// SPDX-License-Identifier: MIT
#pragma once
// In-process tests of programs: a console on the headless backend with
// keys from a script string, every hand-off target "present", and a way
// to run a program until it hands off or ends.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/headless.h"

namespace proctor::testing {

struct TestConsole {
    std::unique_ptr<Console> console;
    HeadlessBackend* backend = nullptr;  // owned by console
    Console& operator*() { return *console; }
    Console* operator->() { return console.get(); }
};

// `script` in the key script syntax. Programs named in `missing` are not
// found by runProgram (failure 53); every other name is.
TestConsole makeTestConsole(std::string_view script, std::string programName = "TEST",
                            std::vector<std::string> missing = {});

// How a program run ended.
struct Outcome {
    enum class Kind { Returned, HandOff, End, OutOfKeys, Failure } kind = Kind::Returned;
    std::string program;         // HandOff: the program started ("CHOOSER")
    bool leavesPackage = false;  // HandOff: to a program outside the package
    int status = 0;              // End: the exit status; Failure: the error number
    std::string report;          // End: the line for standard error ("" for none)
};

// Runs `body` on `console` and reports how it ended.
Outcome runToEnd(Console& console, const std::function<void(Console&)>& body);

}  // namespace proctor::testing
