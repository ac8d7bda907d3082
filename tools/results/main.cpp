// SPDX-License-Identifier: MIT
#include <iostream>
#include <string>
#include <vector>

#include "tools/results/command_line.h"

int main(int argc, char** argv) {
    // Nothing here writes through C's stdio: the streams keep buffers of
    // their own rather than handing stdio every piece of a large report.
    std::ios::sync_with_stdio(false);
    return results::runResults(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr);
}
