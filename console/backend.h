// SPDX-License-Identifier: MIT
#pragma once
// What stands behind the console: a real terminal for people, or the
// headless console for tests and proofing. The console holds the screen,
// the function-key strings and the tick; a backend shows the screen,
// delivers keys, keeps time and makes sounds.

#include <optional>
#include <string>
#include <string_view>

#include "console/keys.h"
#include "console/screen.h"

namespace proctor {

// A key as a backend delivers it: either the characters that pollKey
// returns, or a function key that the console expands through its string.
struct RawKey {
    Key key;
    int functionKey = 0;  // 1-10, or 0 for an ordinary or extended key
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Makes `screen` visible as it now stands; only what changed is sent.
    virtual void present(const Screen& screen) = 0;
    // A key when one is waiting, else nothing; never blocks for a key and
    // shows nothing: the console presents first. The headless console may
    // let virtual time pass here (a <wait> in its script) and ends the
    // program when its script is used up.
    virtual std::optional<RawKey> pollKey() = 0;
    // Blocks until a key may be waiting or now() reaches `deadline`.
    virtual void waitForInput(double deadline) = 0;
    // Seconds on a monotonic clock (virtual in the headless console).
    virtual double now() = 0;
    // Seconds since 1970-01-01 00:00 UTC, for the dates a program records.
    // The headless console counts them from a fixed day on its virtual
    // clock, so that what it records repeats.
    virtual long long utcSeconds();
    // Lets `seconds` pass without reading keys (pause).
    virtual void sleep(double seconds) = 0;
    // Sounds `hz` for ticks / 18.2 seconds; always takes that long.
    virtual void tone(int hz, int ticks) = 0;
    virtual void beep() = 0;

    // The backend's share of the state carried across a hand-off. Every
    // field is checked as it is read; false, and nothing taken, when one
    // does not hold together or is out of range.
    // `screen` is the carried screen, the last one the previous program
    // presented.
    virtual std::string saveState() = 0;
    virtual bool restoreState(std::string_view state, const Screen& screen) = 0;
    // The program is about to hand off: leave the terminal as it is.
    virtual void handOff(const Screen& screen) = 0;
    // The same for a program outside the package, which gets none of the
    // package's own signal handling: by default, as a hand-off.
    virtual void leavePackage(const Screen& screen) { handOff(screen); }
    // The package ends with `status` (0, 1 or 3): restore the terminal,
    // write the last frame.
    virtual void end(int status, const Screen& screen) = 0;
};

}  // namespace proctor
