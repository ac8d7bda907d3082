// SPDX-License-Identifier: MIT
#pragma once
// Signals while the terminal is raw. Every signal whose default action
// ends the process (INT, TERM, HUP, QUIT, USR1, USR2, PIPE, ALRM, XFSZ,
// SYS, TRAP, VTALRM, PROF, IO, PWR, STKFLT and the real-time ones), a stop
// (TSTP), a continue (CONT) and a resize is blocked and read from a
// signalfd, which the waits watch: blocked, they need no handler, so a
// start sets none of theirs. The backend acts on them at its next call. A crash cannot wait, nor
// can a processor time limit (XCPU, which a runaway loop meets and SIGKILL follows): their handler
// writes a prepared reset string, restores the saved modes and lets the signal take its course.

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace proctor::terminal_signals {

// Blocks the terminating signals (unless `blockedAlready`: a hand-off's
// mask holds them) and installs the handlers; again after an earlier
// install is harmless. The mask found before the first block is the
// chain's starting mask.
void install(bool blockedAlready = false);
// The mask the chain's first program was started with, which a hand-off
// carries on; set by a handed-off program from what it was given.
const sigset_t& startingMask();
void setStartingMask(const sigset_t& mask);
// Puts back the starting mask for a program outside the package: it must
// not inherit the signals the package blocks. Whatever was left unread is
// to have been acted on first.
void restoreStartingMask();
// Lets through the signals held across a hand-off: once the handlers
// stand and the crash reset knows the modes to restore.
void releaseHeld();
// Holds the signals that have handlers, the immediate ones (a crash's sent
// from outside, XCPU) included, until the next program has installed its
// handlers: the mask survives execv, the handlers do not, so a signal in
// between would otherwise end it with the terminal raw. One already noted
// goes along, pending, as the terminating ones do.
void holdForHandOff();
// Lets the terminating signals and a resize take their default course
// again, once the terminal has been restored.
void uninstall();
// The descriptor that becomes readable when a signal waits.
int signalFd();
// Reads the signals that wait; the first terminating one is
// pendingTermination().
void collect();
// The first terminating signal that has come, or 0.
int pendingTermination();
// True once for each burst of resizes.
bool takeResize();
// True once when a stop (SIGTSTP) has been asked for.
bool takeStopRequest();
// Stops the process as SIGTSTP by default does; returns once it is
// continued (at once where job control has no shell to continue it).
void stopHere();
// True once after each SIGCONT: whatever ran meanwhile has had the
// terminal.
bool takeContinued();

// What the crash handler does to `fd`: write `reset`, then set `modes`.
// `reset` is copied; it must fit in 256 bytes.
void prepareCrashReset(int fd, const termios& modes, std::string_view reset);

// The default action of `signal`, after the terminal has been restored.
[[noreturn]] void dieBy(int signal);

}  // namespace proctor::terminal_signals
