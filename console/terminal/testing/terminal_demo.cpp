// SPDX-License-Identifier: MIT
// A small program for the terminal tests: draws a screen, reads keys and
// names each one; h hands off to itself, d writes a line and then hands
// off, t leaves the package for TOPSHELF beside it (T with a SIGTERM of its
// own waiting), s shows the signals it has blocked, c crashes, q ends. When
// TERMINAL_DEMO_LOG is set it notes there each time it waits for a key.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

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

// The mask as /proc shows it ("SigBlk:\t" and 16 hex digits).
std::string blockedSignals() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SigBlk:", 0) == 0) return line.substr(line.find('\t') + 1);
    return "?";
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
        if (key == 't') console.leavePackageFor("TOPSHELF");
        if (key == 'T') {
            std::raise(SIGTERM);
            console.leavePackageFor("TOPSHELF");
        }
        if (key == 's') console.writeAt(7, 1, "Blocked: " + blockedSignals() + ".");
        console.moveCursor(5, 1);
        console.writeText("Key: " + proctor::keys::describe(key) + "          ");
    }
}

}  // namespace

int main() {
    return proctor::runConsoleProgram("TERMINAL_DEMO", run);
}
