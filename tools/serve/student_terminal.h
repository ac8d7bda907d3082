// SPDX-License-Identifier: MIT
#pragma once
// One student's package on a pty of its own: `proctor TESTDIR` in a new
// session and process group, 80 x 25, with a small environment of its own
// and no shell, ended with the web session.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace serve {

struct TerminalStart {
    std::filesystem::path proctor;         // the proctor command
    std::filesystem::path testDir;         // the student's directory
    std::vector<std::string> environment;  // NAME=VALUE, the whole of it
};

// The environment the package gets: a PATH of the system's directories, a
// TERM for xterm.js, tones as the page's sequence, and the sanitizers'
// options when this build has them set.
std::vector<std::string> packageEnvironment();

class StudentTerminal {
  public:
    // Starts the package; throws std::system_error when it cannot.
    explicit StudentTerminal(const TerminalStart& start);
    ~StudentTerminal();
    StudentTerminal(const StudentTerminal&) = delete;
    StudentTerminal& operator=(const StudentTerminal&) = delete;

    int masterFd() const { return master_; }
    pid_t pid() const { return pid_; }
    // Hands the master to its new owner (an Asio descriptor), who closes it.
    int releaseMaster();
    // The package's end as a hang-up: SIGHUP to its whole process group.
    void hangUp();
    // Reaps the package if it has ended; true once it has. A group hung up
    // more than `graceSeconds` ago is killed first.
    bool reaped(double graceSeconds = 2.0);

  private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    bool hungUp_ = false;
    std::chrono::steady_clock::time_point hungUpAt_{};
};

}  // namespace serve
