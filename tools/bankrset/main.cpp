/*
 * Hands bankrset::run to the shared console wrapper and returns its status.
 */
#include "console/program.h"
#include "tools/bankrset/bankrset.h"

int main() {
    return proctor::runConsoleProgram("BANKRSET", bankrset::run);
}
