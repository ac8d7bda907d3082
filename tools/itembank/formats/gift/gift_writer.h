// SPDX-License-Identifier: MIT
#pragma once
// Questions as a GIFT file: a $CATEGORY: line per topic, ::S<s>-Q<n>::
// names, = and ~ answers with # feedback, every special character escaped.

#include <string>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

std::string writeGift(const ImportLog& test);

// GIFT's escapes for ~ = # { } : and the backslash; a line break as \n.
std::string giftEscape(const std::string& text);

}  // namespace itembank
