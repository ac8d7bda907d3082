// SPDX-License-Identifier: MIT
#pragma once
// The menus' error screen: "SYSTEM ERROR!", a message chosen by the failure
// number, and a key to try the failed step again. The full variant clears
// the screen first and lets Esc end the package; the overlay variant draws
// over the menu and only waits for the cause to go.

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/failure.h"
#include "console/retry.h"

namespace proctor {

enum class MenuErrorVariant { Full, Overlay };

// The message for a failure number: write-protected disk (70), bad disk or
// drive (24, 25, 57, 68, 71, 72), otherwise the unanticipated error.
std::string_view menuErrorMessage(int failureNumber);

// Shows the error screen with `message` and waits for a key. Returns when
// the failed step should be tried again (colour 7 set); Esc on the full
// variant clears the screen and ends the package with status 1, `report`
// (the error and its file) going to standard error.
void showMenuError(Console& console, MenuErrorVariant variant, std::string_view message,
                   std::string report);

// The handler to arm with withRetry: the error screen with the message
// chosen by the failure's number.
ErrorHandler menuErrorHandler(Console& console, MenuErrorVariant variant);

}  // namespace proctor
