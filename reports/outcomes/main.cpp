// SPDX-License-Identifier: MIT
#include "console/program.h"
#include "reports/outcomes/outcomes.h"

// Starts outcomes::run under the name OUTCOMES; its result is the exit status.
int main() {
    return proctor::runConsoleProgram("OUTCOMES", outcomes::run);
}
