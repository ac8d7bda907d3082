// SPDX-License-Identifier: MIT
#include "engine/window_stack.h"

#include <algorithm>

namespace examrun {

namespace {

// Double-line frame, the box characters of the package's reports.
constexpr uint8_t kTopLeft = 201;
// The frame is only these six characters; a blank fills everything inside it, and the whole
// rectangle when no frame is asked for.
constexpr uint8_t kTopRight = 187;
constexpr uint8_t kBottomLeft = 200;
constexpr uint8_t kBottomRight = 188;
constexpr uint8_t kHorizontal = 205;
constexpr uint8_t kVertical = 186;

// Added on top of a foreground of 0 to 15, so a cell's colour runs from 0 to 31 and 16 or more
// blinks.
constexpr int kBlinking = 16;

int clampRow(int row) {
    return std::clamp(row, 1, proctor::Screen::kRows);
}

int clampColumn(int column) {
    return std::clamp(column, 1, proctor::Screen::kColumns);
}

// Corners go first because a corner lies on both an edge row and an edge column; the plain edge
// tests alone would give it a straight line.
uint8_t frameCharacter(const WindowRect& rect, int row, int column) {
    const bool edgeRow = row == rect.top || row == rect.bottom;
    const bool edgeColumn = column == rect.left || column == rect.right;
    if (edgeRow && edgeColumn) {
        if (row == rect.top) return column == rect.left ? kTopLeft : kTopRight;
        return column == rect.left ? kBottomLeft : kBottomRight;
    }
    if (edgeRow) return kHorizontal;
    if (edgeColumn) return kVertical;
    return ' ';
}

}  // namespace

bool WindowStack::Window::covers(int row, int column) const {
    return row >= rect.top && row <= rect.bottom && column >= rect.left && column <= rect.right;
}

// The index must follow the order in which open() pushes the cells. In {15, 2, 21, 69} the width
// is 68, so cell (16, 3) is at 1 * 68 + 1 = 69. There is no range check: ask covers() first.
proctor::Cell& WindowStack::Window::savedAt(int row, int column) {
    const int width = rect.right - rect.left + 1;
    return saved[static_cast<size_t>((row - rect.top) * width + (column - rect.left))];
}

int WindowStack::open(WindowRect rect, int foreground, int background, bool frame) {
    // Clamping comes before the size test, so a window wholly below the screen collapses and is
    // refused: rows 31 to 41 both become 25.
    rect = {clampRow(rect.top), clampColumn(rect.left), clampRow(rect.bottom),
            clampColumn(rect.right)};
    if (rect.top >= rect.bottom || rect.left >= rect.right) return 0;

    Window window;
    // The count goes up before use and is never set back, so 0 stays free to mean no window and an
    // old handle does not match a later one.
    window.handle = ++lastHandle_;
    window.rect = rect;
    // Must run before draw(), which overwrites these same cells. What is saved includes any window
    // already showing there.
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int column = rect.left; column <= rect.right; ++column) {
            window.saved.push_back(screen_.cell(row, column));
        }
    }
    // Only bit 3 of the background counts: foreground 7 on background 8 gives 7 + 16 = 23, on
    // background 1 plain 7.
    const int colour = (foreground & 15) + ((background & 8) ? kBlinking : 0);
    draw(rect, static_cast<uint8_t>(colour), frame);
    windows_.push_back(std::move(window));
    return windows_.back().handle;
}

void WindowStack::close(int handle) {
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [handle](const Window& w) { return w.handle == handle; });
    if (handle == 0 || found == windows_.end()) return;
    const WindowRect& rect = found->rect;
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int column = rect.left; column <= rect.right; ++column) {
            // The first later window over this cell saved what the closing
            // one showed; it now keeps what lay under the closing one.
            auto above = std::find_if(found + 1, windows_.end(),
                                      [&](const Window& w) { return w.covers(row, column); });
            proctor::Cell& target =
                above != windows_.end() ? above->savedAt(row, column) : screen_.at(row, column);
            target = found->savedAt(row, column);
        }
    }
    // Erased last, since rect and the search for windows above both depend on found.
    windows_.erase(found);
}

void WindowStack::draw(const WindowRect& rect, uint8_t colour, bool frame) {
    for (int row = rect.top; row <= rect.bottom; ++row) {
        for (int column = rect.left; column <= rect.right; ++column) {
            const uint8_t ch = frame ? frameCharacter(rect, row, column) : ' ';
            screen_.at(row, column) = proctor::Cell{ch, colour};
        }
    }
}

}  // namespace examrun
