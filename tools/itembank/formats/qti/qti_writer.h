// SPDX-License-Identifier: MIT
#pragma once
// Questions as a QTI 3.0 content package: imsmanifest.xml, one
// qti-assessment-test with a section per proctor section, one
// qti-assessment-item per question (a single-choice choice interaction,
// its correct response, each choice's explanation as inline feedback),
// the material as stimuli of preformatted text, the topic as the item
// reference's category and in the item's metadata.

#include <map>
#include <string>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

// The files of the package by their path inside it.
std::map<std::string, std::string> qtiPackageFiles(const ImportLog& test);

// Writes the package as a zip file at `path`, replaced whole. Throws
// std::runtime_error naming the file when it cannot be written.
void writeQtiPackage(const ImportLog& test, const std::string& path);

// A QTI identifier made of a topic name: what is not a letter, digit, "-"
// or "." becomes "_".
std::string qtiIdentifier(const std::string& text);

}  // namespace itembank
