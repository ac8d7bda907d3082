// SPDX-License-Identifier: MIT
#pragma once
// The itembank command line: pack, unpack, check, complete, text, import
// and export, each in a file of its own beside this one.

#include <ostream>
#include <string>
#include <vector>

namespace itembank {

// Runs one command line (without the program name); messages go to `out`
// (help) and `err` ("file:line: message"). Returns the exit status: 0, 1
// on any error, 2 for a usage error.
int runItembank(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace itembank
