// SPDX-License-Identifier: MIT
#pragma once
// "Take test section # n in which mode?": Test, Tutor, or back to the menu.

#include "engine/run_state.h"

namespace examrun {

enum class ModeAnswer {
    Chosen,  // 1 or 2: the mode is set
    Menu,    // Esc: back to the main menu
    Again,   // any other key: the caller reads its files again
};

ModeAnswer modePrompt(RunState& state);

}  // namespace examrun
