// SPDX-License-Identifier: MIT
#include <signal.h>

#include <iostream>

#include "tools/proctor/layout.h"
#include "tools/serve/serve_command.h"

int main(int argc, char** argv) {
    // A page that goes away mid-write is a failed write, not the end.
    signal(SIGPIPE, SIG_IGN);
    return serve::runServe(std::vector<std::string>(argv + 1, argv + argc),
                           proctor_cmd::selfDirectory(), std::cin, std::cout, std::cerr);
}
