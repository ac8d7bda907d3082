// SPDX-License-Identifier: MIT
#include "console/headless.h"

#include <gtest/gtest.h>

#include <limits>

#include "console/carried_state.h"
#include "console/hand_off.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

// Checks the headless backend through its public calls: a test feeds it a parsed key script, polls
// it, and looks at the clock, the keys, the sounds and the transcript that result. Hand-over is
// tested by passing one backend's saveState to another's restoreState, and by building the encoded
// bytes by hand so that single fields can be put out of range. The last test covers the encoding
// of the carried state that holds a backend's share. Expected times follow from pollKey, which
// moves the clock to the next whole second, or to the wait's end if that is nearer.
TEST(HeadlessTest, FrameFormat) {
    Screen s;
    s.moveCursor(1, 1);
    s.setColour(15);
    s.writeText("Hi\x10");
    s.setColour(21);
    s.writeText("!");
    s.moveCursor(3, 4);
    s.showCursor(false);
    const std::string frame = formatFrame(7, "CHOOSER", "key=<Enter>", s, 12.5, "tone 145 3; beep");
    const std::string blank(80, ' ');
    std::string expected = "== 7 CHOOSER key=<Enter> cursor=3,4,off time=12.5\n";
    expected += "Hi►!" + blank.substr(4) + "\n";
    for (int i = 2; i <= 25; ++i) expected += blank + "\n";
    // One character per cell: colours below 10 print as digits and the rest go on from 'a', so 15
    // gives f and 21 gives l (21 - 10 = 11 letters after a). The 76 cells not written keep colour
    // 7.
    expected += "fffl" + std::string(76, '7') + "\n";
    for (int i = 2; i <= 25; ++i) expected += std::string(80, '7') + "\n";
    expected += "sound: tone 145 3; beep\n";
    EXPECT_EQ(frame, expected);
}

TEST(HeadlessTest, TranscriptHasAFramePerKeyAndAnEndFrame) {
    const std::string dir = testing::makeTempDir(false);
    const std::string path = dir + "/t.txt";
    HeadlessBackend b("SPLASH", parseKeyScript("x <wait 1.25>", "k"), path);
    Screen s;
    ASSERT_TRUE(b.pollKey().has_value());
    b.beep();
    // The wait of 1.25 takes two polls: the first moves the clock from 0 to 1, the second would
    // reach 2 but stops at the wait's end, 1.25, and drops the token.
    EXPECT_FALSE(b.pollKey().has_value());
    EXPECT_FALSE(b.pollKey().has_value());
    b.end(0, s);
    const std::string text = testing::readFile(path);
    EXPECT_EQ(text.find("== 1 SPLASH key=x cursor=1,1,on time=0\n"), 0u);
    // The beep came after the frame of x was written, so frame 1 shows no sound and frame 2
    // carries it.
    EXPECT_NE(text.find("sound: -\n== 2 SPLASH end cursor=1,1,on time=1.25\n"), std::string::npos);
    EXPECT_NE(text.find("sound: beep\n"), std::string::npos);
    EXPECT_THROW(b.pollKey(), ProgramEnd);
}

TEST(HeadlessTest, OutOfKeysFrameAndNoEndFrameAfterIt) {
    const std::string path = testing::makeTempDir(false) + "/t.txt";
    HeadlessBackend b("TALLY", {}, path);
    Screen s;
    EXPECT_THROW(b.pollKey(), ProgramEnd);
    b.end(3, s);
    const std::string text = testing::readFile(path);
    EXPECT_EQ(text.find("== 1 TALLY out-of-keys"), 0u);
    EXPECT_EQ(text.find("== 2"), std::string::npos);
}

TEST(HeadlessTest, StateCarriesScriptClockFramesAndUnframedSounds) {
    HeadlessBackend a("A", parseKeyScript("x <wait 3> y", "k"));
    a.pollKey();
    a.pollKey();  // one second into the wait
    // Three ticks add 3 / 18.2, about 0.165 seconds, so the state is saved at about 1.165 with the
    // wait still due to end at 3. The tone comes after the frame of x and is therefore still
    // unframed, which is what makes saveState carry it.
    a.tone(145, 3);
    HeadlessBackend b("B", {});
    b.restoreState(a.saveState(), Screen{});
    EXPECT_DOUBLE_EQ(b.now(), a.now());
    EXPECT_FALSE(b.pollKey().has_value());
    EXPECT_FALSE(b.pollKey().has_value());
    EXPECT_DOUBLE_EQ(b.now(), 3);  // the wait ends where it began plus its seconds
    auto key = b.pollKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->key, 'y');
    EXPECT_EQ(b.soundLog(), (std::vector<std::string>{"tone 145 3"}));
}

// A carried script is taken a token at a time: what is left of it after a
// few keys and hand-offs comes out, and is handed on, as the same rest
// parsed afresh would be.
TEST(HeadlessTest, CarriedScriptRestIsHandedOnWhole) {
    HeadlessBackend first("A", parseKeyScript("a <F2> <wait 2> b <Enter>", "k"));
    first.pollKey();  // a
    HeadlessBackend second("B", {});
    ASSERT_TRUE(second.restoreState(first.saveState(), Screen{}));
    EXPECT_FALSE(second.scriptUsedUp());
    const auto f2 = second.pollKey();
    ASSERT_TRUE(f2.has_value());
    EXPECT_EQ(f2->functionKey, 2);

    // The share after the clock, the wait's end, the frames and the sounds.
    constexpr size_t kScriptAt = 8 + 8 + 8 + 4;
    const std::string handedOn = second.saveState();
    const std::string fresh =
        HeadlessBackend("C", parseKeyScript("<wait 2> b <Enter>", "k")).saveState();
    EXPECT_EQ(handedOn.substr(kScriptAt), fresh.substr(kScriptAt));

    HeadlessBackend third("C", {});
    ASSERT_TRUE(third.restoreState(handedOn, Screen{}));
    EXPECT_FALSE(third.pollKey().has_value());  // the wait, a second at a time
    EXPECT_FALSE(third.pollKey().has_value());
    EXPECT_EQ(third.pollKey()->key, 'b');
    EXPECT_EQ(third.pollKey()->key, keys::kEnter);
    EXPECT_TRUE(third.scriptUsedUp());
    EXPECT_THROW(third.pollKey(), ProgramEnd);
}

// The headless share as saveState writes it, with one token.
struct HeadlessShare {
    double clock = 5;
    double waitEnd = -1;
    int64_t frames = 3;
    uint32_t kind = 0;
    std::string chars = "a";
    uint32_t functionKey = 0;
    double waitSeconds = 0;
    uint32_t line = 1;

    // Keeps the order of saveState and, within the token, of writeToken; restoreState reads by
    // position, so a field moved here would be taken for another.
    std::string bytes() const {
        StateWriter w;
        w.f64(clock);
        w.f64(waitEnd);
        w.i64(frames);
        w.u32(0);  // no sounds
        w.u32(1);
        w.u32(kind);
        w.str(chars);
        w.u32(functionKey);
        w.f64(waitSeconds);
        w.str("t");
        w.u32(line);
        return w.bytes();
    }
};

// Each of these once hung a program at full CPU, overflowed a counter or
// ended in an internal error; now the whole state is refused.
TEST(HeadlessTest, ForgedStateIsRefusedWhole) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<const char*, HeadlessShare> cases[] = {
        {"clock NaN", {.clock = nan}},
        {"clock 1e17", {.clock = 1e17}},
        {"clock negative", {.clock = -1}},
        {"wait end NaN", {.waitEnd = nan}},
        {"wait end a year ahead", {.waitEnd = 5 + 365 * 86400.0}},
        {"wait end before the clock", {.waitEnd = 4}},
        {"frames at their maximum", {.frames = std::numeric_limits<int64_t>::max()}},
        {"frames negative", {.frames = -2}},
        {"unknown token kind", {.kind = 7}},
        {"function key 0", {.kind = 1, .functionKey = 0}},
        {"function key 11", {.kind = 1, .functionKey = 11}},
        {"function key 4294967295", {.kind = 1, .functionKey = 4294967295u}},
        {"key of no characters", {.chars = ""}},
        {"key of three characters", {.chars = "abc"}},
        {"wait NaN", {.kind = 2, .waitSeconds = nan}},
        {"wait of a year", {.kind = 2, .waitSeconds = 365 * 86400.0}},
        {"line past int", {.line = 0x80000000u}},
    };
    // The unchanged share is accepted, so each refusal below comes from the fields its case
    // alters.
    HeadlessBackend fine("B", {});
    ASSERT_TRUE(fine.restoreState(HeadlessShare{}.bytes(), Screen{}));
    EXPECT_DOUBLE_EQ(fine.now(), 5);
    // Both limits are inclusive: a wait ending exactly 86400 seconds after the clock, and a wait
    // token of exactly that length.
    ASSERT_TRUE(fine.restoreState(
        HeadlessShare{.waitEnd = 5 + 86400, .kind = 2, .waitSeconds = 86400}.bytes(), Screen{}));
    for (const auto& [what, share] : cases) {
        // The backend has a script of its own, so that a half-taken state would show: restoreState
        // must finish its checks before it assigns a member.
        HeadlessBackend b("B", parseKeyScript("x", "k"));
        EXPECT_FALSE(b.restoreState(share.bytes(), Screen{})) << what;
        EXPECT_DOUBLE_EQ(b.now(), 0) << what << ": nothing taken";
        EXPECT_TRUE(b.pollKey().has_value()) << what << ": its own script kept";
    }
}

TEST(CarriedStateTest, RoundTripAndRejections) {
    CarriedState state;
    state.screen.moveCursor(4, 9);
    state.screen.setColour(31);
    state.screen.writeText("abc");
    state.screen.showCursor(false);
    state.functionKeys[0] = " ";
    state.functionKeys[1] = "U";
    // The length is given because the bytes begin with a NUL, where a string made from the literal
    // alone would stop.
    state.backendState = std::string("\0\1\2", 3);
    const std::string bytes = encodeCarriedState(state, 1234);

    auto back = decodeCarriedState(bytes, 1234);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(testing::sameScreen(back->screen, state.screen));
    EXPECT_EQ(back->functionKeys, state.functionKeys);
    EXPECT_EQ(back->backendState, state.backendState);

    EXPECT_FALSE(decodeCarriedState(bytes, 1235).has_value());  // another process's
    EXPECT_FALSE(decodeCarriedState(bytes.substr(0, bytes.size() - 1), 1234).has_value());
    EXPECT_FALSE(decodeCarriedState(bytes + "x", 1234).has_value());
    EXPECT_FALSE(decodeCarriedState("", 1234).has_value());
    std::string badVersion = bytes;
    badVersion[4] = 9;
    EXPECT_FALSE(decodeCarriedState(badVersion, 1234).has_value());
}

}  // namespace
}  // namespace proctor
