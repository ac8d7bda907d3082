// SPDX-License-Identifier: MIT
#include "console/terminal/speaker.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "console/terminal/alsa_speaker.h"
#include "console/terminal/clock.h"
#include "console/terminal/vt_speaker.h"
#include "tests/support/pty.h"

namespace proctor {
namespace {

TEST(Speaker, SoundChoices) {
    EXPECT_EQ(parseSoundChoice(""), SoundChoice::FirstThatWorks);
    EXPECT_EQ(parseSoundChoice("alsa"), SoundChoice::Alsa);
    EXPECT_EQ(parseSoundChoice("console"), SoundChoice::Console);
    EXPECT_EQ(parseSoundChoice("bell"), SoundChoice::Bell);
    EXPECT_EQ(parseSoundChoice("osc"), SoundChoice::Osc);
    EXPECT_EQ(parseSoundChoice("off"), SoundChoice::Off);
    EXPECT_EQ(parseSoundChoice("ALSA"), std::nullopt);
    EXPECT_EQ(parseSoundChoice("pulse"), std::nullopt);
}

TEST(Speaker, BellRingsForWarningTonesAndBeep) {
    int rings = 0;
    auto speaker = makeSpeaker(SoundChoice::Bell, -1, [&] { ++rings; });
    speaker->tone(145, 3, 0);
    speaker->tone(145, 5, 0);
    speaker->beep(0);
    speaker->tone(111, 1, 0);  // a report's pacing tone: no bell per line
    speaker->tone(145, 0, 0);  // no time, no sound
    EXPECT_EQ(rings, 3);
}

// Every tone reaches the web page, the short pacing ones too, in ticks
// made milliseconds; without a way to send, the bell stands in.
TEST(Speaker, OscSendsEachToneAndTheBeepAsASequence) {
    std::string sent;
    int rings = 0;
    auto speaker = makeSpeaker(
        SoundChoice::Osc, -1, [&] { ++rings; }, [&](std::string_view bytes) { sent += bytes; });
    speaker->tone(145, 5, 0);
    speaker->tone(111, 1, 0);
    speaker->beep(0);
    EXPECT_EQ(sent, "\x1b]7717;145;274\x07\x1b]7717;111;54\x07\x1b]7717;800;250\x07");
    EXPECT_EQ(rings, 0);
    auto bell = makeSpeaker(SoundChoice::Osc, -1, [&] { ++rings; });
    bell->tone(145, 5, 0);
    EXPECT_EQ(rings, 1);
}

TEST(Speaker, OffAndConsoleOffAVtAreSilent) {
    testing::Pty pty;
    EXPECT_EQ(openVtSpeaker(pty.slave()), nullptr) << "a pseudo-terminal has no tone generator";
    int rings = 0;
    for (SoundChoice choice : {SoundChoice::Off, SoundChoice::Console}) {
        auto speaker = makeSpeaker(choice, pty.slave(), [&] { ++rings; });
        speaker->tone(440, 1, 0);
        speaker->beep(0);
    }
    EXPECT_EQ(rings, 0);
    EXPECT_EQ(pty.read(0.02), "");
}

// Whether or not this machine has a sound device, alsa-lib must print
// nothing: on a terminal its messages would land on the screen.
TEST(Speaker, AlsaPrintsNothingAndStopsByTheEnd) {
    char path[] = "/tmp/alsa-stderr-XXXXXX";
    const int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    const int savedStderr = dup(2);
    dup2(capture, 2);
    auto speaker = makeSpeaker(SoundChoice::Alsa, -1, [] {});
    const double end = monotonicSeconds() + 2 / 18.2;
    speaker->tone(440, 2, end);
    const double returned = monotonicSeconds();
    speaker->close();
    dup2(savedStderr, 2);
    close(savedStderr);
    EXPECT_EQ(lseek(capture, 0, SEEK_END), 0) << "alsa-lib wrote to standard error";
    close(capture);
    unlink(path);
    EXPECT_LE(returned, end + 0.05) << "a tone may not outlast its time";
}

}  // namespace
}  // namespace proctor
