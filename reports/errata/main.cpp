// SPDX-License-Identifier: MIT
#include "console/program.h"
#include "reports/errata/errata.h"

// Starts errata::run under the name ERRATA; its result is the exit status.
int main() {
    return proctor::runConsoleProgram("ERRATA", errata::run);
}
