// SPDX-License-Identifier: MIT
// Clock and sleep on CLOCK_MONOTONIC.
#include "console/terminal/clock.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace proctor {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

bool sleepUntil(double deadline, int wakeFd, bool* watched) {
    // Cleared first, so a return for a passed deadline, a wake or a failed poll leaves it false.
    if (watched) *watched = false;
    const double now = monotonicSeconds();
    if (deadline <= now) return true;
    if (wakeFd >= 0) {
        const double left = deadline - now;
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(std::floor(left));
        // ppoll takes the time left, not a deadline, and rejects a nanosecond field of 1000000000
        // or more, hence the cap.
        wait.tv_nsec = std::min(999999999L, static_cast<long>((left - std::floor(left)) * 1e9));
        pollfd fd{wakeFd, POLLIN, 0};
        const int n = ppoll(&fd, 1, &wait, nullptr);
        if (n == 0 && watched) *watched = true;
        // A ready descriptor (n > 0) or a signal ends the sleep early and gives false; any other
        // error goes on to the sleep below.
        if (n >= 0 || errno == EINTR) return n == 0;
        // A descriptor that cannot be watched: a plain sleep.
    }
    timespec until{};
    until.tv_sec = static_cast<time_t>(std::floor(deadline));
    until.tv_nsec = static_cast<long>((deadline - std::floor(deadline)) * 1e9);
    if (until.tv_nsec >= 1000000000L) until.tv_nsec = 999999999L;
    // The deadline is absolute, so time already spent here does not lengthen the sleep: 12.25
    // becomes 12 s and 250000000 ns. The error comes back as the result, not in errno.
    return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != EINTR;
}

}  // namespace proctor
