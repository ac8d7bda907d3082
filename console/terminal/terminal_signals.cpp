// SPDX-License-Identifier: MIT
// Signal handlers and the state they may touch. A handler can reach only
// what lives at file scope, so that state lives here and nowhere else.
#include "console/terminal/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace proctor::terminal_signals {

namespace {

volatile sig_atomic_t gTermination = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gStopRequested = 0;
volatile sig_atomic_t gContinued = 0;
int gWake[2] = {-1, -1};

// For the crash handler, prepared in advance: no allocation in a handler.
int gCrashFd = -1;
termios gCrashModes;
volatile sig_atomic_t gCrashReady = 0;
char gCrashReset[256];
size_t gCrashResetLength = 0;

// Past the end of the other zeroed data, which would otherwise straddle it
// on pages of their own: only a crash ever touches it.
alignas(16) char gAltStack[64 * 1024] __attribute__((section(".lbss")));

void wake() {
    const int saved = errno;
    if (gWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(gWake[1], &byte, 1);
    }
    errno = saved;
}

void onTerminate(int signal) {
    if (!gTermination) gTermination = signal;
    wake();
}

void onResize(int) {
    gResized = 1;
    wake();
}

void onStop(int) {
    gStopRequested = 1;
    wake();
}

void onContinue(int) {
    gContinued = 1;
    wake();
}

// The signals whose default action ends the process and that can wait for
// the backend's next call.
std::vector<int> terminatingSignals() {
    std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,  SIGUSR1, SIGUSR2,
                                SIGPIPE, SIGALRM, SIGXFSZ, SIGSYS,   SIGTRAP, SIGVTALRM,
                                SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

// Those that cannot: the fault happens again, or the process is killed,
// before the backend is called again.
constexpr int kImmediateSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU};

// Every signal handled here: those whose handler only takes a note, and
// the immediate ones, which another process or a processor time limit can
// send at any moment, a hand-off's included.
sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : terminatingSignals()) sigaddset(&set, s);
    for (int s : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&set, s);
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

void install() {
    if (gWake[0] < 0) {
        if (pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
        stack_t stack{};
        stack.ss_sp = gAltStack;
        stack.ss_size = sizeof gAltStack;
        sigaltstack(&stack, nullptr);
    }
    // No SA_RESTART: a wait or sleep under way returns and looks at the flags.
    for (int s : terminatingSignals()) handle(s, onTerminate, 0);
    handle(SIGWINCH, onResize, 0);
    handle(SIGTSTP, onStop, 0);
    handle(SIGCONT, onContinue, 0);
    for (int s : kImmediateSignals) handle(s, onCrash, SA_RESETHAND | SA_ONSTACK | SA_NODEFER);
}

void releaseHeld() {
    const sigset_t held = handledSignals();
    sigprocmask(SIG_UNBLOCK, &held, nullptr);
}

void holdForHandOff() {
    // A crash of our own in the few steps to the exec still ends the
    // process (the kernel does not hold a fault), only without the reset.
    const sigset_t held = handledSignals();
    sigprocmask(SIG_BLOCK, &held, nullptr);
    if (gTermination) raise(gTermination);
    if (gStopRequested) raise(SIGTSTP);
}

void uninstall() {
    gCrashReady = 0;
    for (int s : terminatingSignals()) handle(s, SIG_DFL, 0);
    for (int s : {SIGWINCH, SIGTSTP, SIGCONT}) handle(s, SIG_DFL, 0);
}

int wakeFd() {
    return gWake[0];
}

void drainWake() {
    char buffer[64];
    while (gWake[0] >= 0 && read(gWake[0], buffer, sizeof buffer) > 0) {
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
    handle(SIGTSTP, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    handle(SIGTSTP, onStop, 0);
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
