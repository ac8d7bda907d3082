// SPDX-License-Identifier: MIT
#pragma once
// The backend for people: the renderer, the key decoder and the speaker
// over a real terminal in raw mode.

#include <termios.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/renderer.h"
#include "console/terminal/speaker.h"

namespace proctor {

class TerminalBackend : public Backend {
  public:
    // Looks up the terminal's own key sequences (terminfo) for a terminal fd.
    using KeyLookup = std::function<std::vector<KeySequence>(int fd)>;

    // Takes over the terminal: keeps its modes as the ones to restore and
    // makes it raw. Nothing is written until the first present. Throws
    // std::runtime_error when `inFd` is not a terminal. `lookUpKeys` runs
    // when the first escape sequence arrives, unless a carried state
    // brought its answer. `handedOff`: the program before blocked the
    // signals read from the descriptor, and the mask came along.
    TerminalBackend(int inFd, int outFd, std::unique_ptr<Speaker> speaker,
                    const std::vector<KeySequence>& extraKeys = {}, KeyLookup lookUpKeys = {},
                    bool handedOff = false);
    // Restores the terminal unless the package ended or handed off.
    ~TerminalBackend() override;

    void present(const Screen& screen) override;
    // The next key typed. While the terminal is too small for the screen,
    // keys wait in the terminal.
    std::optional<RawKey> pollKey() override;
    void waitForInput(double deadline) override;
    double now() override;
    void sleep(double seconds) override;
    void tone(int hz, int ticks) override;
    void beep() override;

    std::string saveState() override;
    bool restoreState(std::string_view state, const Screen& screen) override;
    void handOff(const Screen& screen) override;
    void leavePackage(const Screen& screen) override;
    void end(int status, const Screen& screen) override;

    // The bytes that leave the terminal usable for a shell.
    static std::string resetBytes();

  private:
    void actOnSignals();
    void collectSignals();
    // Lets through the signals a hand-off held, once.
    void releaseSignals();
    [[noreturn]] void terminate(int signal);
    // A start's own: keeps the modes to restore, makes the terminal raw,
    // measures it.
    void takeOverTerminal();
    void takeSize();
    // Starts or stops the programs' clock as the size allows.
    void noteSize();
    void readInput();
    void lookUpKeysOnce();
    void send(std::string_view bytes);
    // Sends `reset` (resetBytes() when empty) and puts the modes back.
    void restoreTerminal(std::string_view reset = {});
    void sleepUntilEnd(double end);

    int inFd_;
    int outFd_;
    std::unique_ptr<Speaker> speaker_;
    KeyDecoder decoder_;
    KeyLookup lookUpKeys_;
    std::optional<std::vector<KeySequence>> lookedUpKeys_;  // carried on
    Renderer renderer_;
    termios original_{};
    bool presented_ = false;        // a screen to repaint after a resize
    bool trimBeforeWait_ = true;    // a chain's first program gives back its start's heap
    bool finished_ = false;         // ended or handed off
    bool signalsReleased_ = false;  // the signals held across a hand-off let through
    bool signalsLooked_ = false;    // read or watched since the last frame
    bool sizeMeasured_ = false;     // asked the terminal (not carried)
    bool wokenForInput_ = false;    // the last wait said a key was there
    bool inputQuiet_ = false;       // the last wait said no key was there
    int emptyWakes_ = 0;            // such wakes in a row that read nothing
    // The programs' clock (now()) stops while the terminal is too small.
    double frozenSince_ = -1;  // monotonic time it stopped, or -1
    double frozenTotal_ = 0;   // seconds it has stood still before
};

}  // namespace proctor
