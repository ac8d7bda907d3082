// SPDX-License-Identifier: MIT
#pragma once
// The include layering of the sources: the console knows no program,
// common/ only the console, no program another, and the engine's window
// layer nothing of the engine.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace proctor::layering {

// Why `file` (a path from the source root) may not include `included`
// (as written between the quotes), or nothing when it may. Files outside
// the layered folders (tests/, bench/, sample/) are not checked.
std::optional<std::string> includeFault(std::string_view file, std::string_view included);

// Every fault of the sources under `sourceRoot`, as "file: includes x (why)".
std::vector<std::string> layeringFaults(const std::string& sourceRoot);

}  // namespace proctor::layering
