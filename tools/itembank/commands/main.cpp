// SPDX-License-Identifier: MIT
#include <iostream>

#include "tools/itembank/commands/commands.h"

// The program's own name, argv[0], is left out; the result becomes the exit status.
int main(int argc, char** argv) {
    return itembank::runItembank(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                 std::cerr);
}
