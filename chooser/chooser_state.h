// SPDX-License-Identifier: MIT
#pragma once
// CHOOSER's record for one start. Nothing survives a start: every start and
// every restart reads PARMS.TXT, MENUDAT and TITLE again.

#include "common/menu_screen.h"
#include "common/parms.h"
#include "console/console.h"
#include "console/retry.h"

namespace chooser {

using proctor::Console;

struct ChooserState {
    explicit ChooserState(Console& c) : console(c) {}

    Console& console;
    proctor::InstallationParameters parms;
    // The menu error screen from start-up step 2; the exit handler once the
    // package is being left.
    proctor::ErrorHandler onError;
    proctor::MenuScreen menu;  // title from TITLE, entries from MENUDAT
};

}  // namespace chooser
