// SPDX-License-Identifier: MIT
#include "tools/serve/student_terminal.h"

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <system_error>

namespace serve {

// Runs one student's test as a child process on a pseudo-terminal and sees to its end. The
// constructor forks the child, and releaseMaster can hand the terminal's descriptor to the caller.
// hangUp asks the child to leave, and later calls to reaped collect it, or kill it once the grace
// time is over. The destructor kills and collects whatever is still running.
std::vector<std::string> packageEnvironment() {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=xterm-256color",
                                            "PROCTOR_SOUND=osc"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            environment.push_back(std::string(name) + "=" + value);
    }
    return environment;
}

StudentTerminal::StudentTerminal(const TerminalStart& start) {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe there.
    const std::string proctor = start.proctor.string();
    const std::string testDir = start.testDir.string();
    std::vector<char*> argv = {const_cast<char*>("proctor"), const_cast<char*>(testDir.c_str()),
                               nullptr};
    std::vector<char*> envp;
    for (const std::string& entry : start.environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "forkpty");
    if (pid_ == 0) {
        // forkpty made a new session: the package leads its own process
        // group, with the pty as its controlling terminal.
        sigset_t none;
        // A blocked mask and ignored signals would survive execve, and the child could then miss
        // its hangup.
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGTERM, SIGCHLD}) signal(sig, SIG_DFL);
        // Keeps the server's other descriptors out of the child; 0 to 2 are the pty.
        close_range(3, ~0U, 0);
        execve(proctor.c_str(), argv.data(), envp.data());
        _exit(127);
    }
}

StudentTerminal::~StudentTerminal() {
    if (master_ >= 0) close(master_);
    // A collected pid may be reused by the system, so nothing is signalled after that.
    if (reaped()) return;
    kill(-pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
}

int StudentTerminal::releaseMaster() {
    const int fd = master_;
    // Ownership passes to the caller, and -1 keeps the destructor from closing the descriptor.
    master_ = -1;
    return fd;
}

void StudentTerminal::hangUp() {
    if (reaped() || hungUp_) return;
    hungUp_ = true;
    hungUpAt_ = std::chrono::steady_clock::now();
    kill(-pid_, SIGHUP);
    // A stopped process acts on SIGHUP only once it is continued.
    kill(-pid_, SIGCONT);
}

bool StudentTerminal::reaped(double graceSeconds) {
    if (reaped_) return true;
    if (hungUp_ &&
        std::chrono::steady_clock::now() - hungUpAt_ > std::chrono::duration<double>(graceSeconds))
        kill(-pid_, SIGKILL);
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is no such child left to wait for, so it counts as collected.
    if (done == pid_ || (done < 0 && errno == ECHILD)) reaped_ = true;
    return reaped_;
}

}  // namespace serve
