#include "console/program.h"
#include "bankrset/bankrset.h"

int main() {
    return proctor::runConsoleProgram("BANKRSET", bankrset::run);
}
