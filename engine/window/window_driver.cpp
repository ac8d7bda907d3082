/*
 * Keeps a stack of open windows painted straight into the screen's cells. An open checks the
 * request, copies the cells under the rectangle into the new window and then paints over them. A
 * close gives those copies back, either to the screen or to the saved cells of a window opened
 * later over the same spot. The order of windows_ decides who holds a cell's former contents, so
 * it must stay the order of opening. Window coordinates count from 0 and screen cells from 1,
 * hence the + 1 at each access.
 */
#include "engine/window/window_driver.h"

#include <algorithm>

namespace examrun {

namespace {

// Request offsets the driver reads.
constexpr int kTop = 4;
constexpr int kLeft = 5;
constexpr int kHeight = 6;
constexpr int kWidth = 7;
constexpr int kAttribute = 8;
constexpr int kLastColumn = 17;
constexpr int kFrame = 18;

// Double-line frame, the box characters of the package's reports.
constexpr uint8_t kTopLeft = 201;
constexpr uint8_t kTopRight = 187;
constexpr uint8_t kBottomLeft = 200;
constexpr uint8_t kBottomRight = 188;
constexpr uint8_t kHorizontal = 205;
constexpr uint8_t kVertical = 186;

// The screen shows no background colours: the foreground and the blink bit
// of the attribute make the cell's colour.
uint8_t cellColour(uint8_t attribute) {
    // 0x1E gives 14, as the background 1 is dropped; 0x87 gives 7 + 16 = 23.
    return static_cast<uint8_t>((attribute & 0x0F) + ((attribute & 0x80) ? 16 : 0));
}

}  // namespace

WindowDriver::Result ScreenWindowDriver::open(uint8_t height, uint8_t left, uint8_t width,
                                              uint16_t length, const Request& request) {
    if (length != kRequestSize) return {true, kBadLength};
    if (height != request[kHeight] || width != request[kWidth] || left != request[kLeft]) {
        return {true, kMismatch};
    }
    Window window;
    window.top = request[kTop];
    window.left = request[kLeft];
    window.height = request[kHeight];
    window.width = request[kWidth];
    // The request names the last column, so 79 means 80 columns; the screen's own width still caps
    // it, since the cells are read directly below.
    const int columns = std::min<int>(request[kLastColumn] + 1, proctor::Screen::kColumns);
    // All checks come before a handle is taken or a cell touched, so a refused open leaves the
    // screen and the stack as they were.
    if (window.height == 0 || window.width == 0 ||
        window.top + window.height > proctor::Screen::kRows ||
        window.left + window.width > columns) {
        return {true, kOffScreen};
    }
    window.handle = nextHandle();
    window.saved.reserve(static_cast<size_t>(window.height * window.width));
    // Saved row by row from the top left, the order savedAt() computes its index for. This has to
    // finish before draw() overwrites the same cells.
    for (int row = window.top; row < window.top + window.height; ++row) {
        for (int column = window.left; column < window.left + window.width; ++column) {
            window.saved.push_back(screen_.at(row + 1, column + 1));
        }
    }
    draw(window, request[kAttribute], request[kFrame] != 0);
    windows_.push_back(std::move(window));
    return {false, windows_.back().handle};
}

uint16_t ScreenWindowDriver::close(uint16_t handle) {
    auto found = std::find_if(windows_.begin(), windows_.end(),
                              [handle](const Window& w) { return w.handle == handle; });
    if (found == windows_.end()) return kUnknownHandle;
    Window& closing = *found;
    for (int row = closing.top; row < closing.top + closing.height; ++row) {
        for (int column = closing.left; column < closing.left + closing.width; ++column) {
            // The first later window over this cell saved what `closing`
            // showed; it now keeps what lay under `closing` instead.
            auto above = std::find_if(found + 1, windows_.end(),
                                      [&](const Window& w) { return w.covers(row, column); });
            if (above != windows_.end()) {
                above->savedAt(row, column) = closing.savedAt(row, column);
            } else {
                // No later window covers this cell, so what `closing` saved goes straight to the
                // screen.
                screen_.at(row + 1, column + 1) = closing.savedAt(row, column);
            }
        }
    }
    // Erased last: `found` and `closing` refer into windows_ and are used up to here.
    windows_.erase(found);
    return 0;
}

// Counts up from the last handle, so a closed window's number is not reused at once. After 0xFFFE
// the count passes over 0xFFFF, the unknown-handle code, and 0, which the window layer reports for
// a failed open, and goes on at 1 or the next number not in use.
uint16_t ScreenWindowDriver::nextHandle() {
    auto inUse = [this](uint16_t h) {
        return std::any_of(windows_.begin(), windows_.end(),
                           [h](const Window& w) { return w.handle == h; });
    };
    do {
        ++lastHandle_;
    } while (lastHandle_ == 0 || lastHandle_ == kUnknownHandle || inUse(lastHandle_));
    return lastHandle_;
}

void ScreenWindowDriver::draw(const Window& window, uint8_t attribute, bool frame) {
    const uint8_t colour = cellColour(attribute);
    const int bottom = window.top + window.height - 1;
    const int right = window.left + window.width - 1;
    // A frame needs two rows and two columns for its four corners; a smaller window is drawn blank
    // even when a frame was asked for.
    const bool framed = frame && window.height >= 2 && window.width >= 2;
    for (int row = window.top; row <= bottom; ++row) {
        for (int column = window.left; column <= right; ++column) {
            uint8_t ch = ' ';
            if (framed) {
                const bool edgeRow = row == window.top || row == bottom;
                const bool edgeColumn = column == window.left || column == right;
                if (edgeRow && edgeColumn) {
                    ch = row == window.top ? (column == window.left ? kTopLeft : kTopRight)
                                           : (column == window.left ? kBottomLeft : kBottomRight);
                } else if (edgeRow) {
                    ch = kHorizontal;
                } else if (edgeColumn) {
                    ch = kVertical;
                }
            }
            screen_.at(row + 1, column + 1) = proctor::Cell{ch, colour};
        }
    }
}

}  // namespace examrun
