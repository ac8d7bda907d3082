// SPDX-License-Identifier: MIT
/* The ncurses peer of a hand-off: on a terminal it takes the screen,
 * paints a menu-sized screen, waits for a key, gives the terminal back and
 * execs itself; N more times.
 *   NCURSES_PEER key N */
#include <curses.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3 || strcmp(argv[1], "key") != 0) return 2;
    const int left = atoi(argv[2]);
    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    mvprintw(1, 29, "Hand-off %d   ", left);
    for (int row = 3; row <= 19; ++row) {
        for (int col = 2; col < 67; ++col) mvaddch(row, col, (chtype)('a' + (row + 1) % 26));
    }
    move(23, 0);
    curs_set(1);
    refresh();
    getch();
    curs_set(0);
    endwin();
    if (left <= 0) return 0;
    char next[16];
    snprintf(next, sizeof next, "%d", left - 1);
    execl(argv[0], argv[0], argv[1], next, (char*)0);
    return 1;
}
