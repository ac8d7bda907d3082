// SPDX-License-Identifier: MIT
#include "console/program.h"
#include "reports/tally/tally.h"

// Starts tally::run under the name TALLY; its result is the exit status.
int main() {
    return proctor::runConsoleProgram("TALLY", tally::run);
}
