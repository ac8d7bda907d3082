// SPDX-License-Identifier: MIT
// A small program for the terminal tests: draws a screen, reads keys and
// names each one; h hands off to itself, d writes a line and then hands
// off, c crashes, q ends. When
// TERMINAL_DEMO_LOG is set it notes there each time it waits for a key.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/keys.h"
#include "console/program.h"

namespace {

void noteWaiting() {
    if (const char* path = std::getenv("TERMINAL_DEMO_LOG")) {
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fputs("waiting\n", f);
            std::fclose(f);
        }
    }
}

void run(proctor::Console& console) {
    console.showCursor(false);
    console.setColour(15);
    console.writeAt(1, 1, "TERMINAL DEMO");
    console.setColour(12);
    console.writeAt(2, 1, "\xC9\xCD\xBB \x11\xD9 -\x10 caf\x82");
    console.setColour(28);
    console.writeAt(2, 20, "blink");
    console.setColour(7);
    console.writeAt(3, 1, "h or d hands off, c crashes, q ends");
    for (;;) {
        noteWaiting();
        const proctor::Key key = console.waitKey();
        if (key == 'q') console.endProgram(0);
        if (key == 'h') console.restartProgram();
        if (key == 'd') {
            console.writeAt(6, 1, "handing off");
            console.restartProgram();
        }
        if (key == 'c') std::raise(SIGSEGV);
        console.moveCursor(5, 1);
        console.writeText("Key: " + proctor::keys::describe(key) + "          ");
    }
}

}  // namespace

int main() {
    return proctor::runConsoleProgram("TERMINAL_DEMO", run);
}
