// SPDX-License-Identifier: MIT
#include "bankrset/bankrset.h"
#include "console/program.h"

// Hands the reset run to the console runner and returns its status.
int main() {
    return proctor::runConsoleProgram("BANKRSET", bankrset::run);
}
