#include "tools/proctor/layout.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace proctor_cmd {
namespace fs = std::filesystem;

namespace {

bool isThere(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

}  // namespace

Layout findLayout(const fs::path& selfDir) {
    Layout layout;
    const fs::path installedPrograms = (selfDir / PROCTOR_PROGRAMS_FROM_BIN).lexically_normal();
    layout.programsDir = !isThere(installedPrograms / "SPLASH") && isThere(selfDir / "SPLASH")
                             ? selfDir
                             : installedPrograms;
    const fs::path installedSample = (selfDir / PROCTOR_SAMPLE_FROM_BIN).lexically_normal();
    const fs::path builtSample = (selfDir / ".." / "sample-data").lexically_normal();
    layout.sampleDir = !isThere(installedSample) && isThere(builtSample) ? builtSample
                                                                       : installedSample;
    layout.itembank = selfDir / "itembank";
    return layout;
}

fs::path selfDirectory() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

fs::path findWithoutCase(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    const std::string wanted = upper(name);
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (upper(entry.path().filename().string()) == wanted) return entry.path();
    }
    return {};
}

}  // namespace proctor_cmd
