// SPDX-License-Identifier: MIT
#pragma once
// Location numbers of CHOOSER's steps that can fail, for its error
// handler. Fixed: a support person finds the step from the number, so a
// number is never reused or renumbered.

namespace chooser::location {

constexpr int kReadMenuFile = 1;
constexpr int kReadTitle = 2;
constexpr int kReadNextSection = 3;
constexpr int kStartProgram = 4;
constexpr int kEraseSection = 5;
constexpr int kResetNextSection = 6;
constexpr int kStartTopShelf = 7;

}  // namespace chooser::location
