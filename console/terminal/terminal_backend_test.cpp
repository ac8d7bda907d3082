// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_backend.h"

#include <gtest/gtest.h>

#include <csignal>

#include "console/keys.h"
#include "console/terminal/clock.h"
#include "console/terminal/terminal_state.h"
#include "tests/support/pty.h"
#include "tests/support/vterm_screen.h"

namespace proctor {
namespace {

using testing::Pty;
using testing::VTermView;

// Runs the terminal backend on a pseudo-terminal and checks the bytes it sends, the modes it
// leaves and the keys and times it reports. A test starts a backend on the slave side, presents a
// screen and reads the output, as raw bytes or through a VTermView that interprets them. Reading
// also drains, so a later check sees only newer output. The shell's modes are noted before a
// backend starts, since its constructor makes the terminal raw. `sounds` points into the speaker
// the latest backend owns and dies with it.
struct OnPty {
    OnPty() : original(pty.modes()) {}
    std::unique_ptr<TerminalBackend> start() {
        auto recorder = std::make_unique<RecordingSpeaker>();
        sounds = recorder.get();
        return std::make_unique<TerminalBackend>(pty.slave(), pty.slave(), std::move(recorder));
    }
    // Keys as pollKey delivers them over `seconds`, waiting as a program does.
    std::vector<std::string> keysWithin(TerminalBackend& backend, const Screen& screen,
                                        double seconds) {
        // Real seconds: the backend's own clock stands still while the
        // terminal is too small.
        std::vector<std::string> keys;
        const double end = monotonicSeconds() + seconds;
        // A pass takes at most one key, and presenting first lets a raised resize count before the
        // poll. While the terminal is too small a wait lasts at least 0.1 s, so a call for 0.05 s
        // may take about 0.1 s.
        while (monotonicSeconds() < end) {
            backend.present(screen);
            if (auto key = backend.pollKey())
                keys.push_back(key->functionKey ? "F" + std::to_string(key->functionKey)
                                                : keys::describe(key->key));
            else
                backend.waitForInput(backend.now() + (end - monotonicSeconds()));
        }
        return keys;
    }
    // Stays ahead of `original`: members are built in declaration order, and the constructor reads
    // the modes from it.
    Pty pty;
    termios original;
    RecordingSpeaker* sounds = nullptr;
};

Screen sampleScreen() {
    Screen s;
    s.setColour(15);
    s.moveCursor(1, 33);
    s.writeText("SAMPLE \x11\xD9");
    s.setColour(21);
    s.moveCursor(12, 5);
    s.writeText("blinking -\x10");
    s.setColour(7);
    s.moveCursor(25, 1);
    s.writeText("row 25 \xC9\xCD\xBB");
    s.moveCursor(20, 10);
    return s;
}

TEST(TerminalBackend, TerminalShowsThePresentedScreen) {
    OnPty t;
    auto backend = t.start();
    VTermView terminal;
    Screen s = sampleScreen();
    backend->present(s);
    terminal.write(t.pty.read());
    EXPECT_EQ(terminal.differences(s), "");

    // The same emulator still holds the first frame, so a change the second frame fails to send
    // shows up as a difference.
    s.moveCursor(3, 3);
    s.writeLine("more text");
    s.showCursor(false);
    backend->present(s);
    terminal.write(t.pty.read());
    EXPECT_EQ(terminal.differences(s), "");
}

TEST(TerminalBackend, RawWhileRunningAndRestoredAtTheEnd) {
    OnPty t;
    auto backend = t.start();
    const termios raw = t.pty.modes();
    EXPECT_FALSE(raw.c_lflag & (ICANON | ECHO));
    EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C must still end the package";

    Screen s = sampleScreen();
    // end() uses the cursor's row but column 1, so row 3, column 7 becomes "3;1H" in the last
    // check.
    s.moveCursor(3, 7);
    backend->present(s);
    t.pty.read();
    backend->end(0, s);
    EXPECT_TRUE(testing::sameShellModes(t.pty.modes(), t.original));
    const std::string tail = t.pty.read();
    EXPECT_NE(tail.find("\x1b[0m"), std::string::npos) << "colours reset";
    EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos) << "cursor shown";
    EXPECT_NE(tail.find("\x1b[3;1H\x1b[J"), std::string::npos)
        << "a normal end leaves the prompt under the program's last words";
}

TEST(TerminalBackend, FailureEndPutsThePromptBelowTheScreen) {
    OnPty t;
    auto backend = t.start();
    Screen s = sampleScreen();
    backend->present(s);
    t.pty.read();
    // A status other than 0 sends resetBytes(), which moves to row 25 and starts a new line
    // without clearing anything.
    backend->end(1, s);
    EXPECT_NE(t.pty.read().find("\x1b[25;1H\r\n"), std::string::npos)
        << "the failed screen stays whole above the report";
}

TEST(TerminalBackend, HandOffSendsNothingAndTheNextProgramRestoresTheFirstModes) {
    OnPty t;
    Screen s = sampleScreen();
    std::string carried;
    {
        auto first = t.start();
        first->present(s);
        t.pty.read();
        carried = first->saveState();
        // This marks the backend finished, so its destructor at the end of the block neither
        // writes the reset nor puts the modes back.
        first->handOff(s);
    }
    EXPECT_EQ(t.pty.read(), "") << "the hand-off itself";
    EXPECT_FALSE(t.pty.modes().c_lflag & ICANON) << "still raw for the next program";

    auto second = t.start();  // finds the terminal raw
    // Until this call the second backend only has sane modes made up from the raw ones it found;
    // the carried state brings the user's own.
    second->restoreState(carried, s);
    second->present(s);
    EXPECT_EQ(t.pty.read(), "") << "the carried screen is trusted";

    s.moveCursor(5, 5);
    s.writeText("x");
    second->present(s);
    // A move such as ESC [5;5H is 6 bytes and the letter one more; a repaint of the whole sample
    // would not fit under 12.
    EXPECT_LT(t.pty.read().size(), 12u);
    second->end(0, s);
    EXPECT_TRUE(testing::sameShellModes(t.pty.modes(), t.original));
}

TEST(TerminalBackend, LostModesLeaveASaneTerminal) {
    OnPty t;
    termios raw = t.original;
    cfmakeraw(&raw);
    tcsetattr(t.pty.slave(), TCSANOW, &raw);
    auto backend = t.start();
    // The state does not decode, so the modes kept stay the sane ones the constructor derived from
    // the raw terminal.
    backend->restoreState("not a state", Screen{});
    backend->end(0, Screen{});
    const termios after = t.pty.modes();
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_TRUE(after.c_oflag & OPOST);
}

// Modes the package never carries would be put on the user's terminal at
// the end: a raw one, or a speed of 0 (which hangs the line up).
TEST(TerminalBackend, CarriedModesThatAreNotSaneAreRefused) {
    OnPty t;
    termios raw = t.original;
    cfmakeraw(&raw);
    termios hangUp = t.original;
    cfsetospeed(&hangUp, B0);
    for (const termios& modes : {raw, hangUp}) {
        TerminalState state;
        state.originalModes = modes;
        auto backend = t.start();
        // A refusal keeps the modes found at the start, which end() then restores, so the next
        // round again starts from shell modes.
        EXPECT_FALSE(backend->restoreState(encodeTerminalState(state), Screen{}));
        backend->end(0, Screen{});
        EXPECT_TRUE(testing::sameShellModes(t.pty.modes(), t.original));
    }
    TerminalState sound;
    sound.originalModes = t.original;
    // The unnamed backend is destroyed at the end of this statement, and its destructor restores
    // the terminal.
    EXPECT_TRUE(t.start()->restoreState(encodeTerminalState(sound), Screen{}));
}

TEST(TerminalBackend, KeysFromTheTerminal) {
    OnPty t;
    auto backend = t.start();
    Screen s;
    // These 14 bytes fit in one read of 256; the decoder then hands the keys out one per poll, in
    // order.
    t.pty.type("a\r\x7f\x1b[B\x1bOP\x1b[21~");
    EXPECT_EQ(t.keysWithin(*backend, s, 0.1),
              (std::vector<std::string>{"a", "<Enter>", "<Backspace>", "<Down>", "F1", "F10"}));

    t.pty.type("\x1b[");
    sleepUntil(monotonicSeconds() + 0.005);
    t.pty.type("A\x1b");
    // The last ESC could begin another sequence, so the decoder holds it until its decision time,
    // and waitForInput cuts its poll short to match.
    EXPECT_EQ(t.keysWithin(*backend, s, 0.1), (std::vector<std::string>{"<Up>", "<Esc>"}));
}

TEST(TerminalBackend, KeysTypedAheadGoToTheNextProgram) {
    OnPty t;
    Screen s;
    std::string carried;
    {
        auto first = t.start();
        t.pty.type("ab");
        first->waitForInput(first->now() + 1);
        auto key = first->pollKey();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->key, 'a');
        // A key still in the decoder after "a" would be lost by a program
        // that reads everything at once; it travels with the state.
        carried = first->saveState();
        first->handOff(s);
    }
    auto second = t.start();
    // The "b" has already left the terminal; it comes back only because restoreState feeds the
    // carried pending input to the decoder.
    second->restoreState(carried, s);
    EXPECT_EQ(t.keysWithin(*second, s, 0.05), (std::vector<std::string>{"b"}));
}

TEST(TerminalBackend, SmallTerminalHoldsKeysUntilItGrows) {
    OnPty t;
    auto backend = t.start();
    Screen s = sampleScreen();
    backend->present(s);
    t.pty.read();

    t.pty.resize(24, 79);
    // A running backend does not measure the terminal on every frame, so the test raises the
    // resize signal for the next present to act on.
    std::raise(SIGWINCH);
    t.pty.type("x");
    // pollKey returns before reading and the wait watches only the signals, so "x" stays in the
    // terminal.
    EXPECT_EQ(t.keysWithin(*backend, s, 0.05), std::vector<std::string>{});
    VTermView small(24, 79);
    small.write(t.pty.read());
    EXPECT_EQ(small.rowText(1).substr(0, 30), Renderer::noticeText(24, 79).substr(0, 30));

    t.pty.resize(25, 80);
    std::raise(SIGWINCH);
    EXPECT_EQ(t.keysWithin(*backend, s, 0.05), (std::vector<std::string>{"x"}));
    // A new emulator knows nothing of the earlier frames, so only a full repaint can match.
    VTermView terminal;
    terminal.write(t.pty.read());
    EXPECT_EQ(terminal.differences(s), "") << "repainted whole";
}

TEST(TerminalBackend, TimeStandsStillWhileTheTerminalIsTooSmall) {
    OnPty t;
    auto backend = t.start();
    Screen s = sampleScreen();
    backend->present(s);
    t.pty.resize(24, 80);
    std::raise(SIGWINCH);
    // now() does not look at the size itself; the clock stops when this present acts on the
    // resize.
    backend->present(s);
    const double frozen = backend->now();
    usleep(150 * 1000);
    EXPECT_DOUBLE_EQ(backend->now(), frozen) << "no tick, pause or clock second passes unseen";

    t.pty.resize(25, 80);
    std::raise(SIGWINCH);
    // The stopped time is added to frozenTotal_: stopped at 10.00 and resumed at 10.15, the clock
    // goes on from 10.00.
    backend->present(s);
    const double resumed = backend->now();
    EXPECT_LT(resumed - frozen, 0.05) << "the time the notice stood is not counted";
    usleep(100 * 1000);
    EXPECT_GE(backend->now() - resumed, 0.09);
}

TEST(TerminalBackend, SoundsTakeTheirTime) {
    OnPty t;
    auto backend = t.start();
    const double start = backend->now();
    // Three ticks at 18.2 a second are about 0.165 s. The recording speaker returns at once, so
    // the backend waits out all of it.
    backend->tone(145, 3);
    const double afterTone = backend->now();
    backend->beep();
    EXPECT_GE(afterTone - start, 3 / 18.2);
    EXPECT_GE(backend->now() - afterTone, Speaker::kBeepSeconds);
    EXPECT_EQ(t.sounds->log(), (std::vector<std::string>{"tone 145 3", "beep"}));
    EXPECT_EQ(t.pty.read(), "") << "a sound writes nothing on the screen";
}

TEST(TerminalBackend, NotATerminalIsAClearError) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    try {
        TerminalBackend backend(fds[0], fds[1], std::make_unique<RecordingSpeaker>());
        ADD_FAILURE() << "a pipe was taken for a terminal";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("not a terminal"), std::string::npos) << e.what();
    }
    // The backend never closes the descriptors it is given, so the test does.
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace proctor
