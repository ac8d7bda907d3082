// SPDX-License-Identifier: MIT
#pragma once
// Starting the package's other executables: never through a shell or
// PATH, always by the full path that the layout found.

#include <filesystem>
#include <string>
#include <vector>

namespace proctor_cmd {

// Runs `program` with `args` (argv[0] is its file name) and waits for it.
// Its exit status, 127 when it could not be started, 128 + the signal
// that ended it.
int runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args);

// Replaces this process with `program`; returns only when that failed,
// with errno set.
void execProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace proctor_cmd
