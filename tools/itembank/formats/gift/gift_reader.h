// SPDX-License-Identifier: MIT
#pragma once
// Moodle's GIFT text format: the single-answer multiple-choice questions
// (also in the missing-word form) and true/false questions it holds, with
// their feedback, names and categories. Every other kind is skipped with a
// reason.

#include <string>
#include <string_view>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

void readGift(const std::string& file, std::string_view text, ImportLog& log);

}  // namespace itembank
