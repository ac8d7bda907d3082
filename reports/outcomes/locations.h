// SPDX-License-Identifier: MIT
#pragma once
// Location numbers of OUTCOMES' steps that can fail, for its error screen.
// Fixed: a support person finds the step from the number, so a number is
// never reused or renumbered.

namespace outcomes::location {

constexpr int kSetUpMenuKeys = 1;
constexpr int kShowMenu = 2;
constexpr int kStartReport = 3;
constexpr int kStartChooser = 4;

}  // namespace outcomes::location
