// SPDX-License-Identifier: MIT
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

    // Forgets every window without putting anything back: for a screen
    // cleared under them, where a close would bring old cells back.
    void forgetAll() { windows_.clear(); }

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

// One open window, closed when it goes out of scope, whether the scope
// ends normally or by an exception, unless released first.
class Window {
  public:
    Window() = default;
    Window(WindowStack& stack, WindowRect rect, int foreground, int background, bool frame)
        : stack_(&stack), handle_(stack.open(rect, foreground, background, frame)) {}
    ~Window() { close(); }
    Window(Window&& other) noexcept : stack_(other.stack_), handle_(other.handle_) {
        other.handle_ = 0;
    }
    Window& operator=(Window&& other) noexcept {
        if (this != &other) {
            close();
            stack_ = other.stack_;
            handle_ = other.handle_;
            other.handle_ = 0;
        }
        return *this;
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Puts back what the window covered; a second close does nothing.
    void close() {
        if (stack_ != nullptr) stack_->close(handle_);
        handle_ = 0;
    }
    // Leaves the window on the screen: nothing closes it any more.
    void release() { handle_ = 0; }

  private:
    WindowStack* stack_ = nullptr;
    int handle_ = 0;  // 0 when closed, released or never opened
};

}  // namespace examrun
