// SPDX-License-Identifier: MIT
#pragma once
// The list-with-marker menu that the main menu and the reports menu share:
// a centred title between two rules, the entries with an arrow marker beside
// the current one, a status line naming it and a hint line.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace proctor {

struct MenuScreen {
    static constexpr int kMaxEntries = 10;

    std::string title;

    // Appends an entry; an eleventh has no place: failure 9.
    void addEntry(std::string text);
    int entryCount() const { return count_; }
    // Entries count from 1; outside 1..entryCount() is failure 9.
    const std::string& entry(int number) const;

  private:
    std::array<std::string, kMaxEntries> entries_;
    int count_ = 0;
};

// F3 to F10 emptied, then F1 a space (down) and F2 "U" (up). Called once at
// start, before anything is drawn; the strings stay set for the programs
// started afterwards.
void setUpMenuKeys(Console& console);

// Draws the whole screen with the marker on entry 1 and reads keys until
// Enter or Esc. Enter leaves the wait text "Now loading: " and the entry on
// the screen (current colour 15) and returns the entry's number; Esc
// returns nothing at once. A menu without entries is failure 5: there is
// nothing to choose.
std::optional<int> runMenuScreen(Console& console, const MenuScreen& menu);

}  // namespace proctor
