// SPDX-License-Identifier: MIT
#include "tests/support/test_files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace proctor::testing {

namespace fs = std::filesystem;

namespace {

// Makes temporary directories and reads and writes whole files byte for byte. Every directory made
// is noted in one static list, whose destructor removes them at normal exit.
struct TempDirs {
    std::vector<fs::path> paths;
    ~TempDirs() {
        std::error_code ignored;
        for (const fs::path& p : paths) {
            // A test may have taken rights away from its directory, which would stop the removal.
            // Errors go to ignored because a destructor must not throw.
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all(p, ignored);
        }
    }
};

TempDirs& tempDirs() {
    static TempDirs dirs;
    return dirs;
}

}  // namespace

std::string makeTempDir(bool enter) {
    std::string pattern = (fs::temp_directory_path() / "proctor-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so pattern must be writable and afterwards
    // holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    tempDirs().paths.emplace_back(pattern);
    if (enter) fs::current_path(pattern);
    return pattern;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    // An empty file sets the fail bit on text here, yet str() still gives the empty string.
    text << in.rdbuf();
    return text.str();
}

std::string dosText(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace proctor::testing
