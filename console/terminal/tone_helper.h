// SPDX-License-Identifier: MIT
#pragma once
// Tones through a helper process. A program linked statically cannot load
// alsa-lib (a shared library wants the very C library it was built with
// beside it), so such a program starts the small dynamically linked helper
// beside it on the first sound and sends it each tone.

#include <memory>
#include <string>

#include "console/terminal/speaker.h"

namespace proctor {

// The helper's file name, in the programs' own directory.
inline constexpr const char* kToneHelperName = "proctor-tone";

// Starts the helper at `helperPath` and returns a speaker that has it play
// each sound; nothing when it cannot start or has no device to play on.
std::unique_ptr<Speaker> openToneHelperSpeaker(const std::string& helperPath);

// The helper's side: tells the program over `out` whether `speaker` is
// there, then plays each sound read from `in` until the program lets go.
// Returns the helper's exit status.
int serveTones(int in, int out, std::unique_ptr<Speaker> speaker);

}  // namespace proctor
