// SPDX-License-Identifier: MIT
#pragma once
// Every file the tool writes (DOS files, item sources, exported question
// banks) replaces the old one whole or not at all; a pipe, a terminal or
// "-" (standard output) is written through, and other paths are refused.

#include <string>

namespace itembank {

// Writes `bytes` to `path` by the console's output rule; a failure is a
// std::runtime_error naming the path, and leaves any old file as it was.
void writeDosFile(const std::string& path, const std::string& bytes);

// The same for a file the tool names inside an output folder: only a
// regular file (or none yet) is written there.
void writeFileInFolder(const std::string& path, const std::string& bytes);

}  // namespace itembank
