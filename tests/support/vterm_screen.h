// SPDX-License-Identifier: MIT
#pragma once
// A real terminal emulator for the tests: libvterm reads what the renderer
// wrote, and its cells are compared with the Screen.

#include <string>
#include <string_view>

#include "console/screen.h"

struct VTerm;
struct VTermScreen;

namespace proctor::testing {

class VTermView {
  public:
    explicit VTermView(int rows = Screen::kRows, int columns = Screen::kColumns);
    ~VTermView();
    VTermView(const VTermView&) = delete;
    VTermView& operator=(const VTermView&) = delete;

    void write(std::string_view bytes);
    void resize(int rows, int columns);
    char32_t charAt(int row, int column) const;  // rows and columns from 1
    // The PC colour 0-31 of the cell's foreground (blink adds 16), or -1
    // when it is not one of the 16 indexed colours.
    int colourAt(int row, int column) const;
    bool blackBackgroundAt(int row, int column) const;
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    // Row `row` as UTF-8, for messages.
    std::string rowText(int row) const;

    // Every cell where the terminal does not show what `screen` holds
    // (glyph; colour and blink unless blank; black background), plus the
    // cursor; empty when it shows the screen exactly.
    std::string differences(const Screen& screen, int maxReported = 8) const;

  private:
    VTerm* vt_;
    VTermScreen* screen_;
    bool cursorVisible_ = true;
};

}  // namespace proctor::testing
