// SPDX-License-Identifier: MIT
#pragma once
// Bytes from the terminal to keys: the sequences terminals send for the
// arrows, the editing keys and F1-F10 become the PC's codes; any other
// sequence is one unrecognised key, and Esc before an ordinary key is Esc.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace proctor {

struct KeySequence {
    std::string bytes;  // starting with Esc
    RawKey key;
};

// xterm, VT220 and Linux console forms of the keys the package knows.
const std::vector<KeySequence>& builtinKeySequences();

// What an escape sequence that no table knows delivers: an extended code
// that no program acts on, so it is one invalid key.
RawKey unrecognisedKey();

class KeyDecoder {
  public:
    // A lone Esc is taken as the Esc key once this long has passed without
    // the rest of a sequence; terminals send a sequence in one write.
    static constexpr double kEscDelay = 0.025;

    // `extra` fills gaps in the built-in table; the built-in forms win.
    explicit KeyDecoder(const std::vector<KeySequence>& extra = {});
    // More sequences to fill gaps, as in the constructor.
    void addKeys(const std::vector<KeySequence>& extra);

    // Bytes read at time `now` (seconds).
    void feed(std::string_view bytes, double now);
    // The next whole key, or nothing while the bytes so far may still be
    // the start of a longer sequence (until kEscDelay after the last feed).
    std::optional<RawKey> next(double now);
    // When next() will decide about an incomplete sequence, if one waits.
    std::optional<double> decisionTime() const;
    // A whole key is waiting: next() returns it at once.
    bool keyReady() const { return !buffer_.empty() && !incomplete(); }
    bool empty() const { return buffer_.empty(); }
    // Bytes read but not yet delivered (carried across a hand-off).
    const std::string& pending() const { return buffer_; }

  private:
    // Length of the escape sequence at the front, 0 while incomplete.
    size_t escapeLength() const;
    size_t utf8Length() const;
    bool incomplete() const;
    RawKey escapeKey(std::string_view sequence) const;
    const KeySequence* find(std::string_view bytes) const;

    std::vector<KeySequence> added_;  // beyond the built-in ones
    std::string buffer_;
    double lastFeed_ = 0;
};

}  // namespace proctor
