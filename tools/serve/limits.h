// SPDX-License-Identifier: MIT
#pragma once
// The bounds that keep one student, or one guesser, from wearing down
// the server: failed sign-ins per name and per address, and the input a
// terminal takes per second.

#include <chrono>
#include <map>
#include <string>

namespace serve {

using Clock = std::chrono::steady_clock;

// Failures counted within a sliding window; a key with `limit` failures
// in the window is refused until the oldest of them leaves it.
class AttemptLimiter {
  public:
    AttemptLimiter(int limit, Clock::duration window) : limit_(limit), window_(window) {}
    bool refused(const std::string& key, Clock::time_point now);
    void failed(const std::string& key, Clock::time_point now);
    void succeeded(const std::string& key) { failures_.erase(key); }

  private:
    void forgetOld(const std::string& key, Clock::time_point now);
    int limit_;
    Clock::duration window_;
    std::multimap<std::string, Clock::time_point> failures_;
};

// A token bucket of bytes: `perSecond` refilled, at most `burst` held.
class InputBudget {
  public:
    InputBudget(double perSecond, double burst)
        : perSecond_(perSecond), burst_(burst), tokens_(burst) {}
    // Takes `bytes` from the bucket; false when there are not that many.
    bool take(size_t bytes, Clock::time_point now);

  private:
    double perSecond_;
    double burst_;
    double tokens_;
    Clock::time_point last_{};
    bool started_ = false;
};

}  // namespace serve
