// SPDX-License-Identifier: MIT
// Clock and sleep on CLOCK_MONOTONIC.
#include "console/terminal/clock.h"

#include <time.h>

#include <cerrno>
#include <cmath>

namespace proctor {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool sleepUntil(double deadline) {
    if (deadline <= monotonicSeconds()) return true;
    timespec until{};
    until.tv_sec = static_cast<time_t>(std::floor(deadline));
    until.tv_nsec = static_cast<long>((deadline - std::floor(deadline)) * 1e9);
    if (until.tv_nsec >= 1000000000L) until.tv_nsec = 999999999L;
    return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != EINTR;
}

}  // namespace proctor
