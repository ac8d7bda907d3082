#pragma once
// IMS QTI 3.0 and 2.1: loose assessment item (or test) XML files, and
// content packages (.zip with imsmanifest.xml). Items with one
// single-choice choice interaction of at most five choices are taken; a
// test's sections are kept; everything else is skipped with a reason.

#include <string>

#include "tools/itembank/imported_item.h"

namespace itembank {

// Reads `file`, a .zip package or an XML file. Throws std::runtime_error
// naming the file when it cannot be read at all or passes one of the
// bounds of import_bounds.h; a refused file leaves nothing in `log`.
void readQti(const std::string& file, ImportLog& log);

}  // namespace itembank
