// SPDX-License-Identifier: MIT
#include "console/terminal/tone_helper.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace proctor {
namespace {

// Runs the program's side of the tone helper against a recorder that logs sounds to a file.
// Environment variables steer the recorder, so they are set before openToneHelperSpeaker forks,
// and since another process writes the log, the test polls for it.
std::string recorder() {
    return std::getenv("PROCTOR_TONE_RECORDER");
}

// The helper's log once it holds `lines` lines (or after two seconds).
std::string logOnceItHas(const std::string& path, int lines) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        std::ostringstream read;
        read << std::ifstream(path).rdbuf();
        text = read.str();
        if (std::count(text.begin(), text.end(), '\n') >= lines) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

TEST(ToneHelper, PlaysEachSoundInOrderAndLetsGoWhenClosed) {
    char log[] = "/tmp/tone-log-XXXXXX";
    const int fd = mkstemp(log);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("TONE_LOG", log, 1);
    auto speaker = openToneHelperSpeaker(recorder());
    ASSERT_NE(speaker, nullptr);
    speaker->tone(440, 3, 0);
    speaker->beep(0);
    speaker->tone(145, 1, 0);
    speaker->close();
    speaker->tone(800, 2, 0);  // after close: nothing, and no SIGPIPE
    // The fourth line, closed, comes once the helper has seen the end of its input, hence the wait
    // for four.
    EXPECT_EQ(logOnceItHas(log, 4), "tone 440 3\nbeep\ntone 145 1\nclosed\n");
    unlink(log);
    unsetenv("TONE_LOG");
}

TEST(ToneHelper, NoSpeakerWithoutAHelperOrADevice) {
    EXPECT_EQ(openToneHelperSpeaker(""), nullptr);
    // The exec fails and the grandchild exits, so its end of the socket closes and helperReady
    // gets no answer, without waiting out the timeout.
    EXPECT_EQ(openToneHelperSpeaker("/nonexistent/proctor-tone"), nullptr);
    setenv("TONE_NO_DEVICE", "1", 1);
    EXPECT_EQ(openToneHelperSpeaker(recorder()), nullptr);
    unsetenv("TONE_NO_DEVICE");
}

}  // namespace
}  // namespace proctor
