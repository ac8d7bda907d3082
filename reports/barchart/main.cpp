// SPDX-License-Identifier: MIT
#include "console/program.h"
#include "reports/barchart/barchart.h"

// Runs the bar chart report; the runner's result becomes the exit status.
int main() {
    return proctor::runConsoleProgram("BARCHART", barchart::run);
}
