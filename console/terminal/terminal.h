// SPDX-License-Identifier: MIT
#pragma once
// The backend for people: our own renderer over termios and standard
// ECMA-48 sequences, the key decoder and the speaker.

#include <memory>
#include <string_view>

#include "console/backend.h"

namespace proctor {

std::unique_ptr<Backend> makeTerminalBackend(std::string_view programName);

}  // namespace proctor
