// SPDX-License-Identifier: MIT
#pragma once
// The terminal's line discipline: the modes the user's shell had, and the
// raw mode the package runs in.

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

namespace proctor {

// Raw input without echo, no output processing, reads that never block
// (poll waits); Ctrl-C and Ctrl-\ still signal so a user can always leave,
// Ctrl-Z does not suspend (a stopped program would leave the terminal raw).
termios rawModes(const termios& original);
// What a shell needs when the original modes are lost: line editing, echo,
// signals and CR LF output on top of `current`.
termios saneModes(const termios& current);

// Puts `modes` on the terminal now (as tcsetattr with TCSANOW), with one
// ioctl: the C library's tcsetattr asks the modes before and after, which
// nothing here looks at. False if the terminal refused them.
bool setModes(int fd, const termios& modes);
// Whether the modes the terminal would act on are the same.
bool sameModes(const termios& a, const termios& b);

// termios as bytes, to travel with the carried state.
std::string encodeModes(const termios& modes);
std::optional<termios> decodeModes(std::string_view bytes);

}  // namespace proctor
