// SPDX-License-Identifier: MIT
#pragma once
// Headless Chromium driven through its DevTools protocol on a pipe
// (--remote-debugging-pipe: JSON messages ended by NUL on fds 3 and 4), for
// the browser tests: tabs each in a browser context of its own (their own
// cookies), script evaluated in them, and keys typed as real key events.

#include <sys/types.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <string>

#include "console/key_script.h"

namespace serve::testing {

// Debian's chromium on the PATH, or PROCTOR_CHROMIUM; "" when there is none.
std::string findChromium();

class Chromium {
  public:
    // Starts the browser; throws std::runtime_error when it cannot.
    Chromium(const std::string& program, const std::string& profileDir);
    ~Chromium();
    Chromium(const Chromium&) = delete;
    Chromium& operator=(const Chromium&) = delete;

    // The result of `method`, or std::runtime_error with the browser's error.
    nlohmann::json call(const std::string& method,
                        const nlohmann::json& params = nlohmann::json::object(),
                        const std::string& session = "");

    // A new tab with cookies of its own at `url`; returns its session.
    std::string openTab(const std::string& url);
    // The value of `expression` in the tab (promises awaited).
    nlohmann::json evaluate(const std::string& session, const std::string& expression);
    // Evaluates `expression` until it is true, for up to `seconds`.
    bool waitFor(const std::string& session, const std::string& expression, double seconds);
    // One key of a key script, pressed and released.
    void press(const std::string& session, const proctor::ScriptToken& key);

  private:
    void send(const nlohmann::json& message);
    nlohmann::json receive(double seconds);
    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    int nextId_ = 1;
    std::string pending_;
    std::string logFile_;
    [[noreturn]] void gone() const;
};

}  // namespace serve::testing
