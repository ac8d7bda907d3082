// SPDX-License-Identifier: MIT
#pragma once
// The console operations: the only way a program reaches the screen, the
// keyboard, the speaker, the clock tick and the next program.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/hand_off.h"
#include "console/keys.h"
#include "console/screen.h"

namespace proctor {

class Console {
  public:
    // Pass as a row or column to moveCursor to keep the current one.
    static constexpr int kKeep = -1;
    static constexpr int kFunctionKeys = 10;
    // pause counts per second of real (or virtual) time.
    static constexpr double kPauseCountsPerSecond = 10000.0;

    // `findProgram` resolves hand-off names; by default the executables
    // beside the running one.
    Console(std::string programName, std::unique_ptr<Backend> backend,
            ProgramFinder findProgram = findSiblingProgram);

    void clearScreen() { screen_.clear(); }
    void moveCursor(int row, int column);
    void showCursor(bool on) { screen_.showCursor(on); }
    void setColour(int colour) { screen_.setColour(colour); }
    void writeText(std::string_view text) { screen_.writeText(text); }
    void writeLine(std::string_view text = {}) { screen_.writeLine(text); }
    void writeNumber(long number) { screen_.writeNumber(number); }
    // Shorthand used by every screen: move, then write (no line end).
    void writeAt(int row, int column, std::string_view text);
    uint8_t screenCharAt(int row, int column) const { return screen_.charAt(row, column); }

    // Empty when no key waits; else an ordinary or an extended key. A
    // function key yields its string one character per call (an empty
    // string yields the key's extended code).
    Key pollKey();
    // pollKey until a key comes; the process sleeps meanwhile.
    Key waitKey();
    // Blocks until a key may be waiting or the next tick is due, and
    // delivers due ticks: for programs that run their own poll loop.
    void idle();

    void setFunctionKey(int number, std::string text);  // 1-10, else failure 5
    const std::string& functionKey(int number) const;

    void playTone(int hz, int ticks);  // ticks of 1/18.2 s
    void beep();
    void pause(long count);  // kPauseCountsPerSecond counts a second

    // One call of `handler` per second from now on, delivered inside
    // pollKey, waitKey, idle, pause and playTone; none lost, none doubled.
    void installTickHandler(std::function<void()> handler);
    void removeTickHandler();
    // While `ticking` returns false a tick changes nothing (the handler
    // ignores it), so waits do not wake for ticks; ticks fall due and are
    // delivered as before. Installing or removing a handler lifts it.
    void setTickGate(std::function<bool()> ticking);

    // Ends this program and starts `name` (matched without regard to
    // case) in its place. A missing program is failure 53 to the caller.
    [[noreturn]] void runProgram(std::string_view name);
    // The same for a program outside the package (found the same way),
    // which starts as if the package had never run: none of its signals
    // blocked.
    [[noreturn]] void leavePackageFor(std::string_view name);
    [[noreturn]] void restartProgram();
    // Ends the package with `status` (0 for a normal end); `report`, when
    // given, goes to standard error after the terminal is restored.
    [[noreturn]] void endProgram(int status = 0, std::string report = {});

    const std::string& programName() const { return programName_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Backend& backend() { return *backend_; }
    const std::array<std::string, kFunctionKeys>& functionKeys() const { return functionKeys_; }
    // Carried state from the previous program.
    void restore(const Screen& screen, const std::array<std::string, kFunctionKeys>& functionKeys);

  private:
    void deliverDueTicks();
    // The rest of a function key's text, one character a call, if any is left.
    std::optional<Key> takeFunctionKeyRest();
    // The backend's next key, as the programs see it (after the due ticks).
    Key takeBackendKey();
    void letTimePass(double seconds);
    double nextDeadline() const;

    std::string programName_;
    std::unique_ptr<Backend> backend_;
    ProgramFinder findProgram_;
    Screen screen_;
    std::array<std::string, kFunctionKeys> functionKeys_;
    std::string functionKeyRest_;  // the rest of a function key's string
    std::function<void()> tickHandler_;
    std::function<bool()> tickGate_;
    double nextTick_ = 0;
};

}  // namespace proctor
