// SPDX-License-Identifier: MIT
#pragma once
// The proctor command: runs a test (by exec'ing SPLASH in its directory,
// so the terminal and the exit status are the package's own), lays out
// new ones, and hands `results` to proctor-results.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace proctor_cmd {

// Returns the exit status when it does not exec: 0 done, 1 failed,
// 2 a usage error or a directory with no test.
int runProctor(const std::vector<std::string>& args, const std::filesystem::path& selfDir,
               std::ostream& out, std::ostream& err);

}  // namespace proctor_cmd
