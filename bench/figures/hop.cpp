// The program the whole-process figures run on a pseudo-terminal. Its job
// comes from the file "job" in the current directory:
//   hop N     paint a screen and hand off to itself N more times
//   wait      wait for a key with the engine's one-second tick running
//   ticks N   record the time of N ticks in "ticks.txt", then end
#include <time.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "console/program.h"

namespace {

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void hop(proctor::Console& c, int left) {
    std::ofstream("job") << "hop " << left - 1 << "\n";
    c.clearScreen();
    c.setColour(15);
    c.writeAt(2, 30, "Hand-off " + std::to_string(left));
    c.setColour(7);
    for (int row = 4; row <= 20; ++row) c.writeAt(row, 3, std::string(65, 'a' + row % 26));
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
        std::ifstream("job") >> job >> n;
        if (job == "hop") hop(c, n);
        if (job == "wait") wait(c);
        if (job == "ticks") ticks(c, n);
    });
}
