// SPDX-License-Identifier: MIT
#pragma once
// IMS QTI 3.0 and 2.1: loose assessment item (or test) XML files, and
// content packages (.zip with imsmanifest.xml, or its folder); the QTI 1.2
// of a package or a cartridge through qti12_reader.h. Items with one
// single-choice choice interaction of at most five choices are taken; a
// test's sections are kept; everything else is skipped with a reason.

#include <string>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

// Reads `file`: a zip package (.zip, .imscc, .imscp, or any zip), a
// package folder, a manifest, or a loose QTI 3.0, 2 or 1.2 XML file.
// Returns what it read ("a QTI 3.0 package", "an IMS Common Cartridge
// (QTI 1.2)"). Throws std::runtime_error naming the file when it cannot be
// read at all, holds no questions, or passes one of the bounds of
// import_bounds.h; a refused file leaves nothing in `log`.
std::string readQti(const std::string& file, ImportLog& log);

}  // namespace itembank
