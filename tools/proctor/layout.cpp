// SPDX-License-Identifier: MIT
#include "tools/proctor/layout.h"

#include <system_error>

#include "console/files.h"

namespace proctor_cmd {
namespace fs = std::filesystem;

namespace {

// The error_code form does not throw; a path that cannot be examined counts as not there.
bool isThere(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

}  // namespace

Layout findLayout(const fs::path& selfDir) {
    Layout layout;
    // Works on the text of the path alone, so a place that does not exist still gets a clean name
    // for messages.
    const fs::path installedPrograms = (selfDir / PROCTOR_PROGRAMS_FROM_BIN).lexically_normal();
    // SPLASH stands for all the programs. The folder beside proctor is taken only when SPLASH is
    // there and not at the installed place; when both have it, the installed one wins.
    layout.programsDir = !isThere(installedPrograms / "SPLASH") && isThere(selfDir / "SPLASH")
                             ? selfDir
                             : installedPrograms;
    const fs::path installedSample = (selfDir / PROCTOR_SAMPLE_FROM_BIN).lexically_normal();
    const fs::path builtSample = (selfDir / ".." / "sample-data").lexically_normal();
    layout.sampleDir =
        !isThere(installedSample) && isThere(builtSample) ? builtSample : installedSample;
    layout.itembank = selfDir / "itembank";
    return layout;
}

fs::path selfDirectory() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // When the link cannot be read, the current directory stands in.
    return ec ? fs::current_path() : self.parent_path();
}

fs::path findWithoutCase(const fs::path& dir, const std::string& name) {
    return proctor::pathWithoutCase(dir.string(), name);
}

}  // namespace proctor_cmd
