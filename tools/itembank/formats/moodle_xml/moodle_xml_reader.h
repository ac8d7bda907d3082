// SPDX-License-Identifier: MIT
#pragma once
// Moodle XML, the form Moodle exports its question bank in: multiple
// choice with one right answer and true/false, with their feedback and
// categories. Every other type is skipped with a reason.

#include <string>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

// `text` is the whole of `file`. Throws std::runtime_error naming the file
// when it is not XML or not a Moodle quiz.
void readMoodleXml(const std::string& file, const std::string& text, ImportLog& log);

}  // namespace itembank
