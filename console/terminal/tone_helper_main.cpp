// SPDX-License-Identifier: MIT
// proctor-tone: plays the tones of a statically linked program through
// alsa-lib (see tone_helper.h). Its input and output are the program's
// socket; it ends when the program lets go.
#include <unistd.h>

#include "console/terminal/alsa_speaker.h"
#include "console/terminal/tone_helper.h"

int main() {
    return proctor::serveTones(STDIN_FILENO, STDOUT_FILENO, proctor::openAlsaSpeaker());
}
