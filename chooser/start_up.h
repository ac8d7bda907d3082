// SPDX-License-Identifier: MIT
#pragma once
// CHOOSER from its start to the menu's answer: the installation parameters,
// the error screen, the menu keys, MENUDAT and TITLE, then the menu screen.

#include "chooser/chooser_state.h"

namespace chooser {

// The program: ends by a hand-off (EXAMRUN, OUTCOMES, TOPSHELF or itself),
// by Esc on the error screen, or with the exit message.
void run(Console& console);

// MENUDAT's lines become the menu's entries, in order; an eleventh line has
// no place (failure 9).
void readMenuEntries(proctor::MenuScreen& menu);
// The first line of TITLE.
std::string readMenuTitle();

}  // namespace chooser
