// SPDX-License-Identifier: MIT
// A stand-in for proctor-tone in the tests: serves the helper's protocol
// with a speaker that appends each sound, and "closed" when the program
// lets go, to the file TONE_LOG. With TONE_NO_DEVICE set it has no device.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/terminal/tone_helper.h"

namespace {

class LoggingSpeaker : public proctor::Speaker {
  public:
    void tone(int hz, int ticks, double) override {
        note("tone " + std::to_string(hz) + " " + std::to_string(ticks));
    }
    void beep(double) override { note("beep"); }
    void close() override { note("closed"); }

  private:
    static void note(const std::string& line) {
        if (std::FILE* f = std::fopen(std::getenv("TONE_LOG"), "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
};

}  // namespace

int main() {
    std::unique_ptr<proctor::Speaker> speaker;
    if (!std::getenv("TONE_NO_DEVICE")) speaker = std::make_unique<LoggingSpeaker>();
    return proctor::serveTones(STDIN_FILENO, STDOUT_FILENO, std::move(speaker));
}
