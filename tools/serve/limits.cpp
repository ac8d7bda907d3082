// SPDX-License-Identifier: MIT
#include "tools/serve/limits.h"

#include <algorithm>

namespace serve {

// Counts failures per key over a sliding window, and meters input bytes against a bucket that
// refills with time. Expired failures are erased before each count or insertion, so no timer is
// needed. Callers pass the time in.
void AttemptLimiter::forgetOld(const std::string& key, Clock::time_point now) {
    auto [first, last] = failures_.equal_range(key);
    while (first != last) {
        first = now - first->second >= window_ ? failures_.erase(first) : std::next(first);
    }
}

bool AttemptLimiter::refused(const std::string& key, Clock::time_point now) {
    forgetOld(key, now);
    return static_cast<int>(failures_.count(key)) >= limit_;
}

void AttemptLimiter::failed(const std::string& key, Clock::time_point now) {
    forgetOld(key, now);
    failures_.emplace(key, now);
}

bool InputBudget::take(size_t bytes, Clock::time_point now) {
    if (started_) {
        const double seconds = std::chrono::duration<double>(now - last_).count();
        tokens_ = std::min(burst_, tokens_ + seconds * perSecond_);
    }
    started_ = true;
    // Moved on even when the bytes are refused, because the time up to now has already been paid
    // into tokens_.
    last_ = now;
    if (static_cast<double>(bytes) > tokens_) return false;
    tokens_ -= static_cast<double>(bytes);
    return true;
}

}  // namespace serve
