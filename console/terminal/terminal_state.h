// SPDX-License-Identifier: MIT
#pragma once
// The terminal backend's share of the carried state: the user's original
// modes (so the program that ends the package restores them), what the
// renderer knows of the terminal (so a hand-off repaints nothing), keys
// read but not yet delivered, and what the first program found out once for
// all: the terminfo key sequences and the signal mask it was started with
// (for a program outside the package, which must not inherit the
// package's). The cells shown are not in it: a program
// presents before it hands off, so they are the carried screen's.

#include <signal.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "console/terminal/renderer.h"

namespace proctor {

struct TerminalState {
    termios originalModes{};
    Renderer::Shown shown;
    std::string pendingInput;
    // Nothing until a program has looked them up.
    std::optional<std::vector<KeySequence>> terminfoKeys;
    sigset_t startingMask{};
};

std::string encodeTerminalState(const TerminalState& state);
// Nothing when the bytes are not a whole state of this version or a field
// is out of range.
std::optional<TerminalState> decodeTerminalState(std::string_view bytes);

}  // namespace proctor
