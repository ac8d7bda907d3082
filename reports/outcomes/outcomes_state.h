#pragma once
// OUTCOMES' one record: the parameters, the menu and the armed error screen.

#include "common/menu_screen.h"
#include "common/parms.h"
#include "console/retry.h"

namespace outcomes {

// Where a step that can fail stands, for the error screen's retry.
namespace location {
constexpr int kSetUpMenuKeys = 1;
constexpr int kShowMenu = 2;
constexpr int kStartReport = 3;
constexpr int kStartChooser = 4;
}  // namespace location

struct OutcomesState {
    proctor::InstallationParameters parms;
    proctor::MenuScreen menu;
    proctor::ErrorHandler onError;  // empty until armed
};

}  // namespace outcomes
