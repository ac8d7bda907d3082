// SPDX-License-Identifier: MIT
#include "console/program.h"

int main() {
    return proctor::runConsoleProgram("PONG", [](proctor::Console& c) {
        // Row 1 is read before this program writes anything, so "ping" can be there only if the
        // screen came across the hand-off.
        std::string seen;
        for (int column = 1; column <= 4; ++column)
            seen += static_cast<char>(c.screenCharAt(1, column));
        c.writeAt(2, 1, seen == "ping" ? "pong saw ping" : "pong saw nothing");
        c.writeAt(3, 1, "F1=" + c.functionKey(1));
        c.writeAt(4, 1, "key=" + c.waitKey().chars());
        c.waitKey();
    });
}
