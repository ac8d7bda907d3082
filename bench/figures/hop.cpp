// SPDX-License-Identifier: MIT
// The program the whole-process figures run, headless or on a
// pseudo-terminal. Its job comes from HOP_JOB in the environment (which a
// hand-off keeps), or else from the file "job" in the current directory:
//   hop N     paint a screen and hand off to itself N more times
//   keyhop N  paint a screen, show the cursor, wait for a key, then hand
//             off to itself; N more times
//   wait      wait for a key with the engine's one-second tick running
//   ticks N   record the time of N ticks in "ticks.txt", then end
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/program.h"

namespace {

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void setJob(const std::string& job, int n) {
    setenv("HOP_JOB", (job + " " + std::to_string(n)).c_str(), 1);
}

void hop(proctor::Console& c, int left) {
    setJob("hop", left - 1);
    c.clearScreen();
    c.setColour(15);
    c.writeAt(2, 30, "Hand-off " + std::to_string(left));
    c.setColour(7);
    for (int row = 4; row <= 20; ++row)
        c.writeAt(row, 3, std::string(65, static_cast<char>('a' + row % 26)));
    if (left > 0) c.restartProgram();
}

// The pty figure's protocol: a screen is painted when the cursor shows;
// it hides before the hand-off.
void keyHop(proctor::Console& c, int left) {
    setJob("keyhop", left - 1);
    c.setColour(15);
    c.writeAt(2, 30, "Hand-off " + std::to_string(left) + "   ");
    c.moveCursor(24, 1);
    c.showCursor(true);
    c.waitKey();
    c.showCursor(false);
    if (left > 0) c.restartProgram();
}

void wait(proctor::Console& c) {
    int seconds = 0;
    c.installTickHandler([&] { c.writeAt(17, 72, std::to_string(++seconds)); });
    c.waitKey();
}

void ticks(proctor::Console& c, int count) {
    std::FILE* out = std::fopen("ticks.txt", "w");
    std::fprintf(out, "%.6f\n", monotonicSeconds());
    int seen = 0;
    c.installTickHandler([&] {
        std::fprintf(out, "%.6f\n", monotonicSeconds());
        ++seen;
    });
    while (seen < count) c.idle();
    std::fclose(out);
}

}  // namespace

int main() {
    return proctor::runConsoleProgram("HOP", [](proctor::Console& c) {
        std::string job;
        int n = 0;
        // No stream anywhere: a program of the package links none, and
        // one would bring the C++ locale's tables into every start.
        char word[16] = {};
        if (const char* fromEnvironment = std::getenv("HOP_JOB")) {
            if (std::sscanf(fromEnvironment, "%15s %d", word, &n) == 2) job = word;
        } else if (std::FILE* file = std::fopen("job", "r")) {
            if (std::fscanf(file, "%15s %d", word, &n) >= 1) job = word;  // "wait" has no count
            std::fclose(file);
        }
        if (job == "hop") hop(c, n);
        if (job == "keyhop") keyHop(c, n);
        if (job == "wait") wait(c);
        if (job == "ticks") ticks(c, n);
    });
}
