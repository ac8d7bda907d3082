// SPDX-License-Identifier: MIT
#include "tests/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace proctor::testing {

// Runs programs on a pseudo-terminal whose master end the test holds. Typing, reading and resizing
// go through the master, modes looks at the slave, and the two spawn methods start a program that
// opens the slave by name as its terminal. hangUp gives up the master, so the calls that use it
// belong before that.
Pty::Pty(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, &size) != 0)
        throw std::runtime_error("openpty failed");
    name_ = name;
    // A spawned program must not inherit the master: a copy left open there would keep the test's
    // close from hanging up the terminal.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

Pty::~Pty() {
    if (master_ >= 0) close(master_);
    close(slave_);
}

void Pty::type(std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take only part of the bytes; the rest is offered again.
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

std::string Pty::read(double quiet) {
    std::string out;
    char buffer[4096];
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        // The wait starts afresh after each chunk, so quiet is the silence that ends the reading,
        // not a total: 0.5 waits up to 500 ms each time.
        if (poll(&p, 1, static_cast<int>(quiet * 1000)) <= 0 || !(p.revents & POLLIN)) return out;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) return out;
        out.append(buffer, static_cast<size_t>(n));
    }
}

std::string Pty::readUntil(std::string_view needle, double limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(limit);
    std::string out;
    char buffer[4096];
    while (out.find(needle) == std::string::npos && Clock::now() < end) {
        pollfd p{master_, POLLIN, 0};
        // Short waits of 50 ms let the loop check the limit again. When time runs out, the caller
        // gets what came so far, without the needle.
        if (poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) continue;
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

void Pty::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
}

termios Pty::modes() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

pid_t Pty::spawn(const std::string& path, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // A new session has no controlling terminal yet, which TIOCSCTTY below requires.
    setsid();
    const int fd = open(name_.c_str(), O_RDWR);  // becomes the controlling terminal
    if (fd < 0) _exit(126);
    ioctl(fd, TIOCSCTTY, 0);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
}

Pty::Job Pty::spawnUnderIgnoringLeader(const std::string& path,
                                       const std::vector<std::string>& env) {
    int pidPipe[2];
    if (pipe(pidPipe) != 0) throw std::runtime_error("pipe failed");
    Job job;
    job.leader = fork();
    if (job.leader != 0) {
        close(pidPipe[1]);
        // Blocks until the leader has sent the program's pid. With the write end closed above, a
        // leader that exits early gives end of file, and program becomes -1.
        if (::read(pidPipe[0], &job.program, sizeof job.program) != sizeof job.program)
            job.program = -1;
        close(pidPipe[0]);
        return job;
    }
    close(pidPipe[0]);
    // The leader never execs: the master must close here for the test's
    // close to hang the terminal up.
    close(master_);
    close(slave_);
    setsid();
    // An ignored signal stays ignored across fork and exec, so the program sets SIGHUP back to its
    // default below.
    signal(SIGHUP, SIG_IGN);
    const int fd = open(name_.c_str(), O_RDWR);
    if (fd < 0) _exit(126);
    ioctl(fd, TIOCSCTTY, 0);
    const pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        // Only the foreground job may set the terminal's modes.
        while (tcgetpgrp(fd) != getpid()) usleep(1000);
        signal(SIGHUP, SIG_DFL);
        dup2(fd, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        if (fd > 2) close(fd);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Parent and child both set the group, so it exists before tcsetpgrp whichever of them runs
    // first.
    setpgid(program, program);
    // tcsetpgrp from a background group raises SIGTTOU, which stops the caller by default.
    // Ignoring it only after the fork keeps the program from inheriting that.
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(fd, program);
    [[maybe_unused]] ssize_t n = ::write(pidPipe[1], &program, sizeof program);
    close(pidPipe[1]);
    int status = 0;
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    // The leader passes on the program's outcome, so waiting for the leader tells how the program
    // ended: death by SIGHUP, signal 1, gives 129.
    _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
}

void Pty::hangUp() {
    close(master_);
    // The destructor sees -1 and does not close the same descriptor number twice.
    master_ = -1;
}

// Of the control characters only these four count; a different VERASE, for one, still compares as
// the same.
bool sameShellModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME] && a.c_cc[VSUSP] == b.c_cc[VSUSP] &&
           a.c_cc[VINTR] == b.c_cc[VINTR];
}

}  // namespace proctor::testing
