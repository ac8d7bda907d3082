// SPDX-License-Identifier: MIT
#pragma once
// A source folder made whole: every file a test needs that the folder
// lacks is made from the templates, for the test's own title and sections,
// and the results files are always made fresh for its counts. Only the
// items cannot be made.

#include <string>
#include <vector>

#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

struct Completion {
    std::vector<std::string> lacking;  // made from the templates: the folder had none
    std::vector<std::string> unused;   // the folder's own results files, made fresh
};

// Writes the files into `output` (made when missing), never into
// `sourceDir`; the output always gets a PARMS.TXT (the folder's own when
// no title replaces its title), so that the results files lie beside the
// PARMS.TXT they were made for. `title`, when not empty, is the package title in place of
// the folder's own. What makes a test impossible goes to `diagnostics` as
// an error, and then nothing is written.
Completion completeSourceFolder(const std::string& sourceDir, const std::string& output,
                                const std::string& title, Diagnostics& diagnostics);

// The results files of a test: made by the tool, never taken from sources.
bool isResultsFile(const std::string& name);

}  // namespace itembank
