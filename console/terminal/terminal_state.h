#pragma once
// The terminal backend's share of the carried state: the user's original
// modes (so the program that ends the package restores them), what the
// terminal shows (so a hand-off repaints nothing), and keys read but not
// yet delivered.

#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/renderer.h"

namespace proctor {

struct TerminalState {
    termios originalModes{};
    Renderer::Shown shown;
    std::string pendingInput;
};

std::string encodeTerminalState(const TerminalState& state);
// Nothing when the bytes are not a whole state of this version.
std::optional<TerminalState> decodeTerminalState(std::string_view bytes);

}  // namespace proctor
