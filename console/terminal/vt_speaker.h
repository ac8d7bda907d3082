// SPDX-License-Identifier: MIT
#pragma once
// The Linux text console's own tone generator.

#include <memory>

#include "console/terminal/speaker.h"

namespace proctor {

// Nothing unless `fd` is a Linux virtual terminal.
std::unique_ptr<Speaker> openVtSpeaker(int fd);

}  // namespace proctor
