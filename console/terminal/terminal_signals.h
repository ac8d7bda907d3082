#pragma once
// Signals while the terminal is raw. INT, TERM, HUP and QUIT and a resize
// only note themselves and wake the wait (a pipe the handler writes to,
// which poll watches); the backend acts on them at its next call. A crash
// cannot wait: its handler writes a prepared reset string, restores the
// saved modes and lets the signal take its course.

#include <termios.h>

#include <string_view>

namespace proctor::terminal_signals {

// Installs the handlers; again after an earlier install is harmless.
void install();
// Puts back the default actions of the terminating signals and of a
// resize, once the terminal has been restored.
void uninstall();
// The descriptor that becomes readable when a signal has come.
int wakeFd();
// Empties the wake pipe.
void drainWake();
// The first terminating signal that has come, or 0.
int pendingTermination();
// True once for each burst of resizes.
bool takeResize();

// What the crash handler does to `fd`: write `reset`, then set `modes`.
// `reset` is copied; it must fit in 256 bytes.
void prepareCrashReset(int fd, const termios& modes, std::string_view reset);

// The default action of `signal`, after the terminal has been restored.
[[noreturn]] void dieBy(int signal);

}  // namespace proctor::terminal_signals
