// SPDX-License-Identifier: MIT
#include "console/program.h"
#include "splash/splash.h"

// Runs the splash screens as the console program named SPLASH.
int main() {
    return proctor::runConsoleProgram("SPLASH", splash::run);
}
