// SPDX-License-Identifier: MIT
#include <iostream>
#include <string>
#include <vector>

#include "tools/results/command_line.h"

int main(int argc, char** argv) {
    return results::runResults(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr);
}
