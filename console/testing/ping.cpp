// SPDX-License-Identifier: MIT
// PING and PONG: two tiny programs that prove the hand-off carries the
// screen, the function keys and the headless console's script and clock.
#include "console/program.h"

int main() {
    return proctor::runConsoleProgram("PING", [](proctor::Console& c) {
        c.clearScreen();
        c.showCursor(false);
        c.writeAt(1, 1, "ping");
        c.setFunctionKey(1, "Q");
        c.waitKey();
        c.runProgram("pong");
    });
}
