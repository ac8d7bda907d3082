// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/whole_file.h"

#include <iostream>

#include "console/output_path.h"

namespace itembank {

void writeDosFile(const std::string& path, const std::string& bytes) {
    // A pipe or terminal is written through, "-" is standard output; a file
    // is replaced whole (a symlink's target, not the link).
    proctor::writeOutput(path, bytes, std::cout);
}

void writeFileInFolder(const std::string& path, const std::string& bytes) {
    proctor::writeOutput(path, bytes, std::cout, proctor::OutputUse::InFolder);
}

}  // namespace itembank
