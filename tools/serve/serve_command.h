// SPDX-License-Identifier: MIT
#pragma once
// proctor serve: the server, and the two password commands.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace serve {

// 0 done, 1 failed, 2 a usage error.
int runServe(const std::vector<std::string>& args, const std::filesystem::path& selfDir,
             std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace serve
