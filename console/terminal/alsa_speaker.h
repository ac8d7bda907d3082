// SPDX-License-Identifier: MIT
#pragma once
// A square wave on ALSA's default device.

#include <memory>

#include "console/terminal/speaker.h"

namespace proctor {

// Nothing when there is no device to play on. Opening never blocks and
// alsa-lib prints nothing (its messages would land on the screen).
std::unique_ptr<Speaker> openAlsaSpeaker();

}  // namespace proctor
