#pragma once
// Windows laid over the screen. Opening one saves the cells it covers,
// blanks it in its colours and draws its frame; closing it puts back
// exactly what it covered. Windows stack and close in any order, and the
// cursor is never moved by them.

#include <vector>

#include "console/screen.h"

namespace examrun {

// A rectangle of screen rows and columns, counted from 1, edges included.
struct WindowRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

class WindowStack {
  public:
    explicit WindowStack(proctor::Screen& screen) : screen_(screen) {}

    // Clamps the rectangle to the screen; one under two rows or columns
    // then opens nothing and gives handle 0. Otherwise the handle to close
    // it with, never 0. Colours as the window routines take them: the
    // foreground's low four bits, and blinking from bit 3 of the background.
    int open(WindowRect rect, int foreground, int background, bool frame);
    // Handle 0, or one already closed, closes nothing.
    void close(int handle);

    size_t openWindows() const { return windows_.size(); }

  private:
    struct Window {
        int handle = 0;
        WindowRect rect;
        std::vector<proctor::Cell> saved;  // row by row
        bool covers(int row, int column) const;
        proctor::Cell& savedAt(int row, int column);
    };

    void draw(const WindowRect& rect, uint8_t colour, bool frame);

    proctor::Screen& screen_;
    std::vector<Window> windows_;  // in the order of opening, the top one last
    int lastHandle_ = 0;
};

}  // namespace examrun
