// SPDX-License-Identifier: MIT
#include "reports/outcomes/outcomes.h"

#include "common/menu_error_screen.h"
#include "common/menu_screen.h"
#include "reports/outcomes/locations.h"
#include "reports/outcomes/outcomes_state.h"
#include "reports/outcomes/reports_menu.h"

namespace outcomes {

void run(proctor::Console& console) {
    OutcomesState state;
    // A failure here ends the program: the error screen is not armed yet.
    state.parms = proctor::readInstallationParameters();
    proctor::openTestSession(state.parms);
    console.showCursor(false);
    state.onError = proctor::menuErrorHandler(console, proctor::MenuErrorVariant::Overlay);
    proctor::withRetry(state.onError, location::kSetUpMenuKeys,
                       [&] { proctor::setUpMenuKeys(console); });
    buildReportsMenu(state);
    runReportsMenu(console, state);
}

}  // namespace outcomes
