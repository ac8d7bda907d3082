// SPDX-License-Identifier: MIT
#pragma once
// Files for tests: temporary directories removed at exit, whole files
// written and read, DOS text.

#include <initializer_list>
#include <string>
#include <string_view>

namespace proctor::testing {

// A fresh empty directory under the test temp dir, removed at exit;
// the current directory is changed to it when `enter` is true.
std::string makeTempDir(bool enter = true);
// Writes `bytes` to `path` exactly; reads a file whole.
void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);
// Lines joined with CR LF, each line followed by CR LF: dosText({"a","b"}) == "a\r\nb\r\n".
std::string dosText(std::initializer_list<std::string_view> lines);

}  // namespace proctor::testing
