// SPDX-License-Identifier: MIT
#pragma once
// The suffix digit of a section's files (SECTDAT.1, SECTRES.0).

namespace proctor {

// The last decimal digit of the section's number: section 10 gives '0'.
inline char sectionDigit(int section) {
    const int digit = section % 10;
    return static_cast<char>('0' + (digit < 0 ? -digit : digit));
}

}  // namespace proctor
