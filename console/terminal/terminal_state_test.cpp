// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace proctor {
namespace {

// Checks that a terminal state survives encoding and decoding unchanged, and that damaged bytes or
// out-of-range fields give nothing. Both tests start from one sample state. The rejection test
// alters either the encoded bytes or a copy of the sample before encoding, which works because the
// encoder checks no ranges.
TerminalState sampleState() {
    TerminalState state;
    state.originalModes.c_lflag = ICANON | ECHO;
    state.originalModes.c_cc[VINTR] = 3;
    state.shown.known = true;
    state.shown.row = 25;
    state.shown.column = 80;
    state.shown.cursorVisible = 0;
    state.shown.colour = 28;
    state.shown.rows = 40;
    state.shown.columns = 132;
    // The explicit length of 4 keeps the NUL after the three bytes of the sequence; without it the
    // string would end before the NUL.
    state.pendingInput = std::string("\x1b[B\0", 4);
    state.terminfoKeys =
        std::vector<KeySequence>{{"\x1bOt", {Key(), 5}}, {"\x1b[1~", {keys::kHome, 0}}};
    sigemptyset(&state.startingMask);
    // SIGRTMAX is the highest signal number, so the top end of the 64-bit mask is tried too.
    for (int s : {SIGHUP, SIGUSR2, SIGRTMAX}) sigaddset(&state.startingMask, s);
    return state;
}

TEST(TerminalState, RoundTrip) {
    const TerminalState state = sampleState();
    const auto back = decodeTerminalState(encodeTerminalState(state));
    ASSERT_TRUE(back);
    EXPECT_EQ(std::memcmp(&back->originalModes, &state.originalModes, sizeof(termios)), 0);
    EXPECT_TRUE(back->shown.known);
    EXPECT_EQ(back->shown.row, 25);
    EXPECT_EQ(back->shown.column, 80);
    EXPECT_EQ(back->shown.cursorVisible, 0);
    EXPECT_EQ(back->shown.colour, 28);
    EXPECT_EQ(back->shown.rows, 40);
    EXPECT_EQ(back->shown.columns, 132);
    EXPECT_EQ(back->pendingInput, state.pendingInput);
    ASSERT_TRUE(back->terminfoKeys);
    ASSERT_EQ(back->terminfoKeys->size(), 2u);
    EXPECT_EQ((*back->terminfoKeys)[0].bytes, "\x1bOt");
    EXPECT_EQ((*back->terminfoKeys)[0].key.functionKey, 5);
    EXPECT_EQ((*back->terminfoKeys)[1].key.key, keys::kHome);
    // Signals left out of the mask are compared as well, so a stray extra bit also fails.
    for (int s = 1; s <= SIGRTMAX; ++s)
        EXPECT_EQ(sigismember(&back->startingMask, s), sigismember(&state.startingMask, s)) << s;

    TerminalState unlooked = state;
    unlooked.terminfoKeys.reset();
    const auto none = decodeTerminalState(encodeTerminalState(unlooked));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->terminfoKeys) << "not looked up yet is not the same as none found";
}

TEST(TerminalState, RejectsWhatIsNotAWholeState) {
    const std::string bytes = encodeTerminalState(sampleState());
    EXPECT_FALSE(decodeTerminalState(""));
    // The byte cut off belongs to the signal mask, the last field written.
    EXPECT_FALSE(decodeTerminalState(bytes.substr(0, bytes.size() - 1))) << "cut short";
    EXPECT_FALSE(decodeTerminalState(bytes + "x")) << "trailing bytes";
    std::string wrongTag = bytes;
    wrongTag[0] ^= 1;
    EXPECT_FALSE(decodeTerminalState(wrongTag));
    for (auto field : {&Renderer::Shown::row, &Renderer::Shown::column, &Renderer::Shown::colour,
                       &Renderer::Shown::cursorVisible}) {
        TerminalState out = sampleState();
        // 99 passes the decoder's first check of -1 to 10000, so the narrower limits must refuse
        // it, such as 31 for the colour and 1 for the cursor.
        out.shown.*field = 99;
        EXPECT_FALSE(decodeTerminalState(encodeTerminalState(out))) << "a field out of range";
    }
    TerminalState badKey = sampleState();
    (*badKey.terminfoKeys)[0].key.functionKey = 11;
    EXPECT_FALSE(decodeTerminalState(encodeTerminalState(badKey))) << "no F11";
}

}  // namespace
}  // namespace proctor
