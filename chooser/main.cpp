// SPDX-License-Identifier: MIT
#include "chooser/start_up.h"
#include "console/program.h"

// Runs the chooser under the console's program wrapper, whose result becomes the exit status.
int main() {
    return proctor::runConsoleProgram("CHOOSER", chooser::run);
}
