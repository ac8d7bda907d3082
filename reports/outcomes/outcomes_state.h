// SPDX-License-Identifier: MIT
#pragma once
// OUTCOMES' one record: the parameters, the menu and the armed error screen.

#include "common/menu_screen.h"
#include "common/parms.h"
#include "console/retry.h"

namespace outcomes {

struct OutcomesState {
    proctor::InstallationParameters parms;
    proctor::MenuScreen menu;
    proctor::ErrorHandler onError;  // empty until armed
};

}  // namespace outcomes
