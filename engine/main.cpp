#include "console/program.h"
#include "engine/startup.h"

int main() {
    return proctor::runConsoleProgram("EXAMRUN", examrun::run);
}
