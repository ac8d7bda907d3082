// SPDX-License-Identifier: MIT
#pragma once
// The tool run in-process for the tests: its status and what it wrote.

#include <sstream>
#include <string>
#include <vector>

#include "tools/itembank/commands/commands.h"

namespace itembank {

struct ToolRun {
    int status;
    std::string out, err;
};

inline ToolRun itembank(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runItembank(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace itembank
