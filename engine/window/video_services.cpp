/*
 * Translates between packed cursor words, which count rows and columns from 0, and the console's
 * screen, which counts them from 1. The last shape set is remembered, but the screen's own
 * visibility wins when the two disagree.
 */
#include "engine/window/video_services.h"

namespace examrun {

// 0x0607 gives start 6 and end 7, so it is visible; 0x0605 gives 6 and 5, so it is hidden.
bool cursorShapeVisible(uint16_t shape) {
    const int start = (shape >> 8) & 0x1F;
    const int end = shape & 0x1F;
    return (shape & 0x2000) == 0 && start <= end;
}

VideoServices::Cursor ScreenVideoServices::getCursor(uint8_t page) {
    Cursor cursor;
    if (page != 0) return cursor;
    const proctor::Screen& screen = console_.screen();
    cursor.position =
        static_cast<uint16_t>(((screen.cursorRow() - 1) << 8) | (screen.cursorColumn() - 1));
    // A program may have shown or hidden the cursor since the shape was set.
    if (cursorShapeVisible(shape_) != screen.cursorVisible()) {
        shape_ = screen.cursorVisible() ? kVisibleShape : kHiddenShape;
    }
    cursor.shape = shape_;
    return cursor;
}

void ScreenVideoServices::setCursorShape(uint16_t shape) {
    shape_ = shape;
    console_.showCursor(cursorShapeVisible(shape));
}

void ScreenVideoServices::setCursorPosition(uint8_t page, uint16_t position) {
    if (page != 0) return;
    proctor::Screen& screen = console_.screen();
    // 0x0820 becomes row 9, column 33; passing the current visibility keeps a hidden cursor hidden
    // while it moves.
    screen.restoreCursor((position >> 8) + 1, (position & 0xFF) + 1, screen.cursorVisible());
}

}  // namespace examrun
