// The floor for a hand-off: a trivial program that execs itself N times.
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const int left = argc > 1 ? std::atoi(argv[1]) : 0;
    if (left <= 0) return 0;
    const std::string next = std::to_string(left - 1);
    execl("/proc/self/exe", argv[0], next.c_str(), nullptr);
    return 1;
}
