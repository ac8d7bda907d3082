// SPDX-License-Identifier: MIT
#pragma once
// Where a tool's output goes when the user names a path: a regular file is
// replaced whole (through a symlink, the file it points to, never the
// link); a pipe or a terminal is written through as it stands; "-" is
// standard output; anything else (a directory, a disk, most devices) is
// refused, so that no output ever destroys what lies at the path.

#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace proctor {

enum class OutputKind {
    StandardOutput,  // "-"
    Stream,          // a FIFO, a terminal, /dev/null: opened and written as it is
    WholeFile,       // a regular file, new or replaced whole
};

struct OutputTarget {
    OutputKind kind = OutputKind::WholeFile;
    // Stream: the path as given. WholeFile: the file replaced, a symlink's
    // target resolved.
    std::string path;
};

// A path that no output may be written to; the message names it and says why.
class OutputRefused : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class OutputUse {
    Named,     // the path the user gave (-o FILE): every rule above
    InFolder,  // a file the tool names inside an output folder: a file only
               // (a pipe there would stall the tool, "-" is only a name)
};

// What `path` is and so how it is written; OutputRefused when it is
// neither a regular file (or none yet), a FIFO nor a terminal.
OutputTarget outputTarget(const std::string& path, OutputUse use = OutputUse::Named);

// Writes `bytes` to `path` by the rule above, "-" to `standardOutput`.
// A failure is a std::runtime_error naming the path; a whole file that
// fails is left as it was.
void writeOutput(const std::string& path, std::string_view bytes, std::ostream& standardOutput,
                 OutputUse use = OutputUse::Named);

}  // namespace proctor
