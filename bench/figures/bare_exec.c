// SPDX-License-Identifier: MIT
/* The floors a hand-off is measured against: a trivial C program that
 * execs itself, built once statically and once dynamically.
 *   BARE_x hop N   exec itself N more times
 *   BARE_x key N   on a terminal: take it raw, show a line and the cursor,
 *                  wait for a key, hide the cursor and exec itself; N more
 *                  times (the protocol of HOP's keyhop job) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static void waitForKey(int left) {
    struct termios modes;
    if (tcgetattr(0, &modes) == 0) {
        cfmakeraw(&modes);
        tcsetattr(0, TCSANOW, &modes);
    }
    char screen[64];
    const int n =
        snprintf(screen, sizeof screen, "\x1b[2;30HHand-off %d   \x1b[24;1H\x1b[?25h", left);
    if (write(1, screen, (size_t)n) != n) exit(1);
    char key;
    if (read(0, &key, 1) != 1) exit(1);
    if (write(1, "\x1b[?25l", 6) != 6) exit(1);
}

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const int left = atoi(argv[2]);
    if (strcmp(argv[1], "key") == 0) waitForKey(left);
    if (left <= 0) return 0;
    char next[16];
    snprintf(next, sizeof next, "%d", left - 1);
    execl(argv[0], argv[0], argv[1], next, (char*)0);
    return 1;
}
