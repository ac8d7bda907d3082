// SPDX-License-Identifier: MIT
#include "console/program.h"
#include "engine/run.h"

// Hands the engine to the console runner and returns its result.
int main() {
    return proctor::runConsoleProgram("EXAMRUN", examrun::run);
}
