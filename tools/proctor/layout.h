// SPDX-License-Identifier: MIT
#pragma once
// Where the package's parts lie, found from the proctor executable's own
// directory. Installed: the programs in ../libexec/proctor, the sample in
// ../share/proctor/sample, itembank beside proctor. In a build tree every
// program is beside proctor and the sample is ../sample-data.

#include <filesystem>
#include <string>

namespace proctor_cmd {

struct Layout {
    std::filesystem::path programsDir;  // SPLASH and its siblings
    std::filesystem::path sampleDir;    // the built sample test
    std::filesystem::path itembank;     // the authoring tool
};

// The layout around `selfDir`, whichever of the two it is. A part that is
// in neither place is left at its installed place, so that a message
// names where it was looked for.
Layout findLayout(const std::filesystem::path& selfDir);

// The directory of the running executable (/proc/self/exe).
std::filesystem::path selfDirectory();

// The entry of `dir` named `name` without regard to case, or empty: the
// programs find their files that way too.
std::filesystem::path findWithoutCase(const std::filesystem::path& dir, const std::string& name);

}  // namespace proctor_cmd
