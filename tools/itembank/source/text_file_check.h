// SPDX-License-Identifier: MIT
#pragma once
// Faults of the DOS text files that stop a program for certain, found
// before the files are written: a PARMS.TXT that runs out of lines, a test
// shell or notice longer than the screen.

#include <string>
#include <vector>

#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

// `name` is the file's name (which says what it is), `lines` its lines.
void checkTextFile(const std::string& name, const std::vector<std::string>& lines,
                   const std::string& file, Diagnostics& diagnostics);

}  // namespace itembank
