// SPDX-License-Identifier: MIT
#pragma once
// Imported questions laid out for the screen and written as a complete
// source folder: section*.items, FP. material, CATNAMES, PARMS.TXT and the
// other text files a test needs, all UTF-8, ready for pack and text.

#include <string>
#include <vector>

#include "tools/itembank/exchange/imported_item.h"
#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

struct ImportLayout {
    int perSection = 45;
    bool byCategory = false;
    std::string title;  // the package title; empty: the input's own, else the file's name
};

struct SourceFolder {
    std::vector<std::string> itemFiles;  // section*.items
    // Per item file, where each of its items came from, in order.
    std::vector<std::vector<std::string>> itemOrigins;
    std::vector<std::string> textFiles;  // every other file
};

// Writes the folder `dir` (made when missing). Throws std::runtime_error
// for what makes the folder impossible (more than 45 categories, more than
// ten sections). Characters without a CP437 form are reported to
// `diagnostics` as warnings.
SourceFolder writeImportedFolder(const ImportLog& log, const ImportLayout& layout,
                                 const std::string& dir, Diagnostics& diagnostics);

}  // namespace itembank
