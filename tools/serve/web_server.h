// SPDX-License-Identifier: MIT
#pragma once
// proctor serve's web server: Boost.Beast on Asio, one thread for the
// connections and the ptys, a few for the password checks and the class
// report, which take their time.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

namespace serve {

struct ServeConfig {
    std::filesystem::path classDir;
    std::string host = "127.0.0.1";
    unsigned short port = 8080;  // 0: any free port (the one taken is printed)
    std::filesystem::path tlsCert;
    std::filesystem::path tlsKey;
    int idleSeconds = 20 * 60;         // a session with no key for this long ends
    int maxSessions = 200;             // students signed in at once
    double inputBytesPerSecond = 512;  // keys from one page, on average...
    double inputBurst = 2048;          // ... and at once
    int failuresPerName = 5;           // failed sign-ins in 5 minutes, per name
    int failuresPerAddress = 50;       // ... and per address (a lab shares one)
    std::filesystem::path proctor;     // the command each student's pty runs
    std::filesystem::path results;     // proctor-results, for the class report
    std::filesystem::path xtermDir;    // xterm.js's modules
};

// Whether `host` is this machine only (127.0.0.0/8, ::1, localhost).
bool isLoopback(const std::string& host);

class WebServer {
  public:
    // Reads the page's parts and binds; throws std::runtime_error with a
    // message for the user when it cannot.
    WebServer(ServeConfig config, std::ostream& log);
    ~WebServer();
    unsigned short port() const;
    // Serves until SIGINT or SIGTERM, then hangs up every session.
    void run();

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace serve
