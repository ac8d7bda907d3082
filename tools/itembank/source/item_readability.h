// SPDX-License-Identifier: MIT
#pragma once
// Items no student could read: a stem, or every choice, with nothing but
// question marks (text in a script the screen lacks, or lost to a bad
// conversion before it reached us) or images without any text.

#include <string>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

// Why the item cannot be read, or empty when it can.
std::string unreadableReason(const ImportedItem& item);

// Moves every such item from the log's items to its skips.
void skipUnreadableItems(ImportLog& log);

}  // namespace itembank
