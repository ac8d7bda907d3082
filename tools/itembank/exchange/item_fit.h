// SPDX-License-Identifier: MIT
#pragma once
// Imported questions made to fit the windows they are shown in, before
// they are laid out: an explanation longer than its window is cut at a
// sentence, a stem too long for the item area hands its opening to the
// info window, and an item that still cannot be shown is skipped with the
// reason, so that one item never refuses a whole bank.

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

// Changes, adds material to and removes items of `log`; what it changed is
// in log.warnings, what it removed in log.skips.
void fitItems(ImportLog& log);

}  // namespace itembank
