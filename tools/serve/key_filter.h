// SPDX-License-Identifier: MIT
#pragma once
// The keys a browser may send to the package: printable characters, Enter,
// Backspace, Esc, the arrows, Home/End, PgUp/PgDn and F1-F10 as xterm
// sends them. Anything else (Ctrl-C, Ctrl-Z, Ctrl-\, other sequences) is
// dropped before the pty, so no key the package does not use reaches it.

#include <string>
#include <string_view>

namespace serve {

// The keys of `input` that are let through, in order. Input is the text
// of one message from the page: one key or several typed together.
std::string allowedKeys(std::string_view input);

}  // namespace serve
