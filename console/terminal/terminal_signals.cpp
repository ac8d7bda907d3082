// SPDX-License-Identifier: MIT
// Signals and the state they leave. The crash handler can reach only what
// lives at file scope, so that state lives here and nowhere else.
#include "console/terminal/terminal_signals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace proctor::terminal_signals {

namespace {

// A terminating signal read from the descriptor, until acted on. The
// terminating signals stay blocked from install() on (and across every
// hand-off, since the mask survives execv): they wait, pending, until read
// from this descriptor, so no handler has to be set for any of them.
int gTermination = 0;
int gSignalFd = -1;
// What the chain's first program found blocked, before its own block.
sigset_t gStartingMask;

// A stop, a continue and a resize are blocked and read from the same
// descriptor, and noted here until acted on.
bool gResized = false;
bool gStopRequested = false;
bool gContinued = false;

// For the crash handler, prepared in advance: no allocation in a handler.
int gCrashFd = -1;
termios gCrashModes;
volatile sig_atomic_t gCrashReady = 0;
char gCrashReset[256];
size_t gCrashResetLength = 0;

// Past the end of the other zeroed data, which would otherwise straddle it
// on pages of their own: only a crash ever touches it.
alignas(16) char gAltStack[64 * 1024] __attribute__((section(".lbss")));

// The signals whose default action ends the process and that can wait for
// the backend's next call.
sigset_t terminatingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXFSZ,
                  SIGSYS, SIGTRAP, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT})
        sigaddset(&set, s);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
    return set;
}

constexpr int kNotedSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// All that the descriptor reads: blocked, none needs a handler, and none
// is lost across a hand-off (the mask survives execv).
sigset_t readSignals() {
    sigset_t set = terminatingSignals();
    for (int s : kNotedSignals) sigaddset(&set, s);
    return set;
}

// Those that cannot: the fault happens again, or the process is killed,
// before the backend is called again.
constexpr int kImmediateSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU};

// What a hand-off holds until the next program's handlers stand: the
// signals that have handlers.
sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kImmediateSignals) sigaddset(&set, s);
    return set;
}

void onCrash(int signal) {
    if (gCrashReady) {
        [[maybe_unused]] ssize_t n = write(gCrashFd, gCrashReset, gCrashResetLength);
        tcsetattr(gCrashFd, TCSANOW, &gCrashModes);
    }
    // SA_RESETHAND has put back the default action.
    raise(signal);
}

void handle(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, nullptr);
}

}  // namespace

void install(bool blockedAlready) {
    // Blocked signals are never ignored, whatever disposition the parent
    // left: each one waits to be read.
    const sigset_t read = readSignals();
    if (!blockedAlready) {
        sigset_t before;
        sigprocmask(SIG_BLOCK, &read, &before);
        if (gSignalFd < 0) gStartingMask = before;
    }
    if (gSignalFd < 0) {
        gSignalFd = signalfd(-1, &read, SFD_NONBLOCK | SFD_CLOEXEC);
        stack_t stack{};
        stack.ss_sp = gAltStack;
        stack.ss_size = sizeof gAltStack;
        sigaltstack(&stack, nullptr);
    }
    for (int s : kImmediateSignals) handle(s, onCrash, SA_RESETHAND | SA_ONSTACK | SA_NODEFER);
}

const sigset_t& startingMask() {
    return gStartingMask;
}

void setStartingMask(const sigset_t& mask) {
    gStartingMask = mask;
}

void restoreStartingMask() {
    sigprocmask(SIG_SETMASK, &gStartingMask, nullptr);
}

void releaseHeld() {
    const sigset_t held = handledSignals();
    sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

void holdForHandOff() {
    // A crash of our own in the few steps to the exec still ends the
    // process (the kernel does not hold a fault), only without the reset.
    // The signals the descriptor reads are blocked already: one not read
    // yet stays pending across the exec as it is (reading it here only to
    // raise it again would change nothing), and one read but not acted on
    // goes along, pending again.
    const sigset_t held = handledSignals();
    sigprocmask(SIG_BLOCK, &held, nullptr);
    if (gTermination) raise(gTermination);
    if (gStopRequested) raise(SIGTSTP);
    if (gResized) raise(SIGWINCH);
    if (gContinued) raise(SIGCONT);
}

void uninstall() {
    gCrashReady = 0;
    // A signal that came before the terminal was restored has been acted
    // on or is dropped; one that comes after takes its default course.
    collect();
    gResized = gStopRequested = gContinued = false;
    if (gSignalFd >= 0) ::close(gSignalFd);
    gSignalFd = -1;
    const sigset_t read = readSignals();
    sigprocmask(SIG_UNBLOCK, &read, nullptr);
}

int signalFd() {
    return gSignalFd;
}

void collect() {
    signalfd_siginfo info[8];
    while (gSignalFd >= 0) {
        const ssize_t n = read(gSignalFd, info, sizeof info);
        if (n < 0 && errno == EINTR) continue;
        if (n < static_cast<ssize_t>(sizeof info[0])) return;
        for (size_t i = 0; i < static_cast<size_t>(n) / sizeof info[0]; ++i) {
            const int signal = static_cast<int>(info[i].ssi_signo);
            if (signal == SIGWINCH) {
                gResized = true;
            } else if (signal == SIGTSTP) {
                gStopRequested = true;
            } else if (signal == SIGCONT) {
                gContinued = true;
            } else if (!gTermination) {
                gTermination = signal;
            }
        }
        if (static_cast<size_t>(n) < sizeof info) return;
    }
}

int pendingTermination() {
    return gTermination;
}

bool takeResize() {
    if (!gResized) return false;
    gResized = 0;
    return true;
}

bool takeStopRequest() {
    if (!gStopRequested) return false;
    gStopRequested = 0;
    return true;
}

void stopHere() {
    // The stop is the default action, whatever the parent left.
    struct sigaction stop {};
    struct sigaction before {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &before);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    sigaction(SIGTSTP, &before, nullptr);
    // The SIGCONT that brought it back waits, blocked: it is this stop's.
    collect();
    gContinued = false;
}

bool takeContinued() {
    if (!gContinued) return false;
    gContinued = 0;
    return true;
}

void prepareCrashReset(int fd, const termios& modes, std::string_view reset) {
    gCrashReady = 0;
    gCrashFd = fd;
    gCrashModes = modes;
    gCrashResetLength = std::min(reset.size(), sizeof gCrashReset);
    std::memcpy(gCrashReset, reset.data(), gCrashResetLength);
    gCrashReady = 1;
}

void dieBy(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace proctor::terminal_signals
