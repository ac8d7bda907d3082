// SPDX-License-Identifier: MIT
#pragma once
// xterm.js as Debian installs it (node-xterm: CommonJS modules, one file
// each), joined at start into one script the page can load: each module
// wrapped in a function, with a small require() that resolves their
// relative names. Debian's single-file browser build (libjs-xterm) only
// requires those same modules, so it cannot run in a page by itself.

#include <filesystem>
#include <string>

namespace serve {

inline constexpr const char* kXtermDir = "/usr/share/nodejs/xterm/lib";

// The script, which sets window.Terminal; throws std::runtime_error when
// the modules are not there.
std::string bundleXterm(const std::filesystem::path& libDir);

}  // namespace serve
