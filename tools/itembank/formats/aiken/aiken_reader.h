// SPDX-License-Identifier: MIT
#pragma once
// Moodle's Aiken format: a question line, choices "A." or "A)", and
// "ANSWER: X".

#include <string>
#include <string_view>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

void readAiken(const std::string& file, std::string_view text, ImportLog& log);

// Whether a text reads as Aiken rather than GIFT: an "ANSWER:" line and no
// GIFT braces.
bool looksLikeAiken(std::string_view text);

}  // namespace itembank
