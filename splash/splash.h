// SPDX-License-Identifier: MIT
#pragma once
// SPLASH, the package's entry point: the logo, a pause, the notice, a
// pause, then the main menu. It arms no error handling: a missing LOGO or
// COPYRITE ends it with the one-line report and CHOOSER is not started.

#include "console/console.h"

namespace splash {

void run(proctor::Console& console);

}  // namespace splash
