// SPDX-License-Identifier: MIT
// The terminal backend: raw mode kept across hand-offs, waits on poll(2),
// and the terminal restored on every way out.
#include "console/terminal/terminal_backend.h"

#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "console/terminal/clock.h"
#include "console/terminal/terminal.h"
#include "console/terminal/terminal_modes.h"
#include "console/terminal/terminal_signals.h"
#include "console/terminal/terminal_state.h"
#include "console/terminal/terminfo_keys.h"

namespace proctor {

namespace {

// How long a wait lasts at least while the terminal is too small.
constexpr double kFrozenWait = 0.1;

// Wakes for input that found none, one after the other, that end the input.
constexpr int kEmptyWakesAtEnd = 2;

// A terminal found raw at start-up belongs to no shell: the user's real
// modes are lost, so leave a usable one behind instead. The modes kept are
// therefore never raw, and carried ones that are raw are not ours.
bool looksRaw(const termios& t) {
    return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO);
}

}  // namespace

TerminalBackend::TerminalBackend(int inFd, int outFd, std::unique_ptr<Speaker> speaker,
                                 const std::vector<KeySequence>& extraKeys, KeyLookup lookUpKeys,
                                 bool handedOff)
    : inFd_(inFd),
      outFd_(outFd),
      speaker_(std::move(speaker)),
      decoder_(extraKeys),
      lookUpKeys_(std::move(lookUpKeys)) {
    if (handedOff) {
        // The program before left this terminal raw, and its modes and size
        // come in the carried state (restoreState): nothing to ask it. A
        // resize or a continue since waits, blocked, for the first present.
        terminal_signals::install(true);
        return;
    }
    takeOverTerminal();
}

void TerminalBackend::takeOverTerminal() {
    termios current{};
    // tcgetattr is the same question isatty asks, with the answer.
    if (tcgetattr(inFd_, &current) != 0)
        throw std::runtime_error(
            "standard input is not a terminal (set PROCTOR_KEYS to run without one)");
    original_ = looksRaw(current) ? saneModes(current) : current;
    // Set at once (keys typed ahead stay in the terminal), and not at all
    // when a hand-off left it so already.
    const termios raw = rawModes(original_);
    if (!sameModes(current, raw)) setModes(inFd_, raw);
    terminal_signals::install();
    terminal_signals::prepareCrashReset(outFd_, original_, resetBytes());
    // A raw terminal is most likely a hand-off's: the signals held across
    // it wait until the carried modes are the ones a crash restores.
    if (!looksRaw(current)) releaseSignals();
    takeSize();
    sizeMeasured_ = true;
}

void TerminalBackend::releaseSignals() {
    if (signalsReleased_) return;
    signalsReleased_ = true;
    terminal_signals::releaseHeld();
}

TerminalBackend::~TerminalBackend() {
    if (!finished_) restoreTerminal();
}

std::string TerminalBackend::resetBytes() {
    return "\x1b[0m\x1b[?25h\x1b[25;1H\r\n";
}

void TerminalBackend::takeSize() {
    winsize size{};
    if (ioctl(outFd_, TIOCGWINSZ, &size) != 0 && ioctl(inFd_, TIOCGWINSZ, &size) != 0) size = {};
    renderer_.resize(size.ws_row, size.ws_col);
    noteSize();
}

void TerminalBackend::noteSize() {
    // While the notice stands instead of the screen the programs' time
    // stands still: nothing counts, pauses or times out unseen.
    if (renderer_.tooSmall() && frozenSince_ < 0) {
        frozenSince_ = monotonicSeconds();
    } else if (!renderer_.tooSmall() && frozenSince_ >= 0) {
        frozenTotal_ += monotonicSeconds() - frozenSince_;
        frozenSince_ = -1;
    }
}

void TerminalBackend::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(outFd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out{outFd_, POLLOUT, 0};
            poll(&out, 1, 100);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // the terminal has gone; nothing to show it on
        }
    }
}

void TerminalBackend::restoreTerminal(std::string_view reset) {
    send(reset.empty() ? resetBytes() : reset);
    setModes(inFd_, original_);
    terminal_signals::uninstall();
    if (speaker_) speaker_->close();
}

void TerminalBackend::terminate(int signal) {
    finished_ = true;
    restoreTerminal();
    terminal_signals::dieBy(signal);
}

void TerminalBackend::collectSignals() {
    terminal_signals::collect();
    signalsLooked_ = true;
}

void TerminalBackend::actOnSignals() {
    // No carried state came: the modes the crash reset knows stand.
    releaseSignals();
    if (const int signal = terminal_signals::pendingTermination()) terminate(signal);
    bool continued = terminal_signals::takeContinued();
    if (terminal_signals::takeStopRequest()) {
        // The shell gets its terminal back while the package is stopped.
        send(resetBytes());
        setModes(inFd_, original_);
        terminal_signals::stopHere();
        continued = true;
    }
    if (continued) {
        // Whatever had the terminal meanwhile changed its modes and drew
        // over the screen.
        setModes(inFd_, rawModes(original_));
        renderer_.forgetShown();  // nothing it shows is known, the cursor's state neither
        takeSize();
        if (presented_) send(renderer_.repaint());
    }
    if (terminal_signals::takeResize()) {
        takeSize();
        if (presented_) send(renderer_.repaint());
    }
}

void TerminalBackend::present(const Screen& screen) {
    // What came since the last frame is seen by this one: a wait that
    // watched the descriptor has looked already.
    if (!signalsLooked_) collectSignals();
    actOnSignals();
    signalsLooked_ = false;
    presented_ = true;
    send(renderer_.render(screen));
}

void TerminalBackend::lookUpKeysOnce() {
    if (lookedUpKeys_ || !lookUpKeys_) return;
    lookedUpKeys_ = lookUpKeys_(inFd_);
    decoder_.addKeys(*lookedUpKeys_);
}

void TerminalBackend::readInput() {
    char buffer[256];
    // Raw modes read 0 bytes when no key waits; after a wake for input a
    // read of 0 means the input has ended. Once may be a key another
    // reader of the terminal took first; twice running, it has ended.
    const bool wokenForInput = wokenForInput_;
    wokenForInput_ = false;
    // The wait that just ended watched the terminal and found nothing.
    if (std::exchange(inputQuiet_, false)) return;
    for (bool first = true;; first = false) {
        const ssize_t n = read(inFd_, buffer, sizeof buffer);
        if (n == 0 && first && wokenForInput && ++emptyWakes_ >= kEmptyWakesAtEnd)
            terminate(SIGHUP);
        if (n > 0) emptyWakes_ = 0;
        if (n > 0) {
            // Only escape sequences need the terminal's own table.
            if (std::string_view(buffer, static_cast<size_t>(n)).find('\x1b') !=
                std::string_view::npos)
                lookUpKeysOnce();
            decoder_.feed(std::string_view(buffer, static_cast<size_t>(n)), monotonicSeconds());
            // A read that did not fill the buffer took all that was waiting.
            if (static_cast<size_t>(n) < sizeof buffer) return;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EIO) terminate(SIGHUP);  // the terminal hung up
        return;
    }
}

std::optional<RawKey> TerminalBackend::pollKey() {
    if (renderer_.tooSmall()) return std::nullopt;
    readInput();
    return decoder_.next(monotonicSeconds());
}

void TerminalBackend::waitForInput(double deadline) {
    actOnSignals();
    const bool keysHeld = renderer_.tooSmall();
    if (!keysHeld && decoder_.keyReady()) return;
    if (trimBeforeWait_) {
        // A program that starts a chain joined its session and swept the
        // test's folder: what that freed at the heap's top would stay
        // touched for as long as it waits. Given back once, one brk. A
        // program handed the console skips it: what its start freed lies
        // below what it keeps.
        trimBeforeWait_ = false;
        malloc_trim(0);
    }
    // Deadlines are in the programs' time, which stands still while the
    // notice is up: then wake now and again (a resize or a signal wakes at
    // once) rather than spin on a deadline that does not come nearer.
    double left = deadline - now();
    if (keysHeld) left = std::max(left, kFrozenWait);
    if (auto decision = decoder_.decisionTime(); decision && !keysHeld)
        left = std::min(left, *decision - monotonicSeconds());
    int timeout = -1;
    if (left < 1e6) timeout = std::max(0, static_cast<int>(std::ceil(left * 1000)));
    pollfd fds[2] = {{terminal_signals::signalFd(), POLLIN, 0}, {inFd_, POLLIN, 0}};
    const int n = poll(fds, keysHeld ? 1 : 2, timeout);
    // The poll has looked: no signal waits unless it says so.
    if (n > 0 && fds[0].revents) {
        collectSignals();
    } else if (n >= 0) {
        signalsLooked_ = true;
    }
    actOnSignals();
    if (n > 0 && !keysHeld && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // A hang-up whose SIGHUP does not come (a session leader that
        // ignores it): keys that got through first are still taken, then
        // the program ends as the signal would have ended it.
        readInput();
        if (!decoder_.keyReady()) terminate(SIGHUP);
    }
    if (n > 0 && !keysHeld && (fds[1].revents & POLLIN)) wokenForInput_ = true;
    inputQuiet_ = n >= 0 && !keysHeld && fds[1].revents == 0;
}

double TerminalBackend::now() {
    const double real = frozenSince_ >= 0 ? frozenSince_ : monotonicSeconds();
    return real - frozenTotal_;
}

void TerminalBackend::sleepUntilEnd(double end) {
    bool watched = false;
    while (!sleepUntil(end, terminal_signals::signalFd(), &watched)) {
        collectSignals();
        actOnSignals();
    }
    // The sleep has looked: no signal waits unread.
    if (watched) signalsLooked_ = true;
    actOnSignals();
}

void TerminalBackend::sleep(double seconds) {
    // The programs' time stands still while the notice is up: wait for the
    // terminal to grow rather than sleep in slices that never add up.
    if (renderer_.tooSmall()) {
        waitForInput(now() + seconds);
        return;
    }
    sleepUntilEnd(monotonicSeconds() + std::max(0.0, seconds));
}

void TerminalBackend::tone(int hz, int ticks) {
    if (ticks <= 0) return;
    const double end = monotonicSeconds() + ticks / 18.2;
    speaker_->tone(hz, ticks, end);
    sleepUntilEnd(end);
}

void TerminalBackend::beep() {
    const double end = monotonicSeconds() + Speaker::kBeepSeconds;
    speaker_->beep(end);
    sleepUntilEnd(end);
}

std::string TerminalBackend::saveState() {
    return encodeTerminalState(TerminalState{original_, renderer_.shown(), decoder_.pending(),
                                             lookedUpKeys_, terminal_signals::startingMask()});
}

bool TerminalBackend::restoreState(std::string_view bytes, const Screen& screen) {
    const std::optional<TerminalState> state = decodeTerminalState(bytes);
    // Modes the package never leaves behind are not put on the terminal.
    if (!state || looksRaw(state->originalModes) || cfgetospeed(&state->originalModes) == B0) {
        // The program ends at once, restoring what it finds as a start would.
        if (!sizeMeasured_) {
            termios current{};
            if (tcgetattr(inFd_, &current) == 0)
                original_ = looksRaw(current) ? saneModes(current) : current;
            terminal_signals::prepareCrashReset(outFd_, original_, resetBytes());
            takeSize();
            sizeMeasured_ = true;
        }
        releaseSignals();
        return false;
    }
    original_ = state->originalModes;
    terminal_signals::setStartingMask(state->startingMask);
    trimBeforeWait_ = false;
    terminal_signals::prepareCrashReset(outFd_, original_, resetBytes());
    releaseSignals();
    // Unless measured here, the size it knew is the size: a resize since
    // waits to be read.
    const Renderer::Shown measured = renderer_.shown();
    renderer_.setShown(state->shown, screen);
    if (sizeMeasured_ &&
        (measured.rows != state->shown.rows || measured.columns != state->shown.columns))
        renderer_.resize(measured.rows, measured.columns);
    noteSize();
    if (state->terminfoKeys && !lookedUpKeys_) {
        lookedUpKeys_ = state->terminfoKeys;
        decoder_.addKeys(*lookedUpKeys_);
    }
    decoder_.feed(state->pendingInput, monotonicSeconds());
    return true;
}

void TerminalBackend::handOff(const Screen&) {
    // The next program finds the terminal raw and showing this screen.
    terminal_signals::holdForHandOff();
    if (speaker_) speaker_->close();
    finished_ = true;
}

void TerminalBackend::leavePackage(const Screen&) {
    // Past the exec nothing of the package reads a signal that waits: one
    // read or pending now is acted on as the next call would have acted.
    collectSignals();
    actOnSignals();
    if (speaker_) speaker_->close();
    finished_ = true;
    // The terminal stays as a hand-off leaves it; the mask goes back to
    // what the chain was started with (handlers end with the exec).
    terminal_signals::restoreStartingMask();
}

void TerminalBackend::end(int status, const Screen& screen) {
    present(screen);
    finished_ = true;
    if (status != 0 || renderer_.tooSmall()) {
        restoreTerminal();
        return;
    }
    // A normal end leaves its last words (the exit message) on the screen:
    // the shell's prompt goes on where the program's cursor stood, as on the
    // PC, instead of below row 25, which would scroll them away.
    restoreTerminal("\x1b[0m\x1b[?25h\x1b[" + std::to_string(screen.cursorRow()) + ";1H\x1b[J");
}

std::unique_ptr<Backend> makeTerminalBackend(std::string_view, bool handedOff) {
    // The locale stays "C": our bytes are UTF-8 from our own table, keys are
    // read as bytes, and nothing of the C library that a locale would
    // change is used, while loading one (four files and a 350 kB table)
    // costs every start on a terminal up to a tenth of its hand-off.
    const char* sound = std::getenv("PROCTOR_SOUND");
    const std::optional<SoundChoice> choice = parseSoundChoice(sound ? sound : "");
    if (!choice)
        throw std::runtime_error(std::string("PROCTOR_SOUND=") + sound +
                                 ": not one of alsa, console, bell, osc, off");
    auto speaker = makeSpeaker(
        *choice, STDIN_FILENO, [] { [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, "\a", 1); },
        [](std::string_view bytes) {
            [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        });
    return std::make_unique<TerminalBackend>(STDIN_FILENO, STDOUT_FILENO, std::move(speaker),
                                             std::vector<KeySequence>{}, terminfoKeySequences,
                                             handedOff);
}

}  // namespace proctor
