// SPDX-License-Identifier: MIT
#include <iostream>

#include "tools/proctor/layout.h"
#include "tools/proctor/proctor_command.h"

int main(int argc, char** argv) {
    // Starting at argv + 1 leaves out the program's own name, so the first word is a command,
    // option or directory.
    return proctor_cmd::runProctor(std::vector<std::string>(argv + 1, argv + argc),
                                   proctor_cmd::selfDirectory(), std::cout, std::cerr);
}
