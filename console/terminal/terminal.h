// SPDX-License-Identifier: MIT
#pragma once
// The backend for people: our own renderer over termios and standard
// ECMA-48 sequences, the key decoder and the speaker.

#include <memory>
#include <string_view>

#include "console/backend.h"

namespace proctor {

// `handedOff`: started by a hand-off from a program of the chain, whose
// terminal backend blocked the signals it reads (the mask survives execv).
std::unique_ptr<Backend> makeTerminalBackend(std::string_view programName, bool handedOff = false);

}  // namespace proctor
