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

// termios as bytes, to travel with the carried state.
std::string encodeModes(const termios& modes);
std::optional<termios> decodeModes(std::string_view bytes);

}  // namespace proctor
