/*
 * Turns a caller's integers into a driver request and the driver's answer into a status and a
 * handle. Both calls read the mode, save and hide the cursor on the active page, do their work and
 * put the cursor back. The request area is a member that successive opens overwrite, so it shows
 * the last one that got past the checks.
 */
#include "engine/window/window_layer.h"

#include <algorithm>

namespace examrun {

namespace {

// Start line 6, end line 5: no cursor while the driver draws.
constexpr uint16_t kNoCursor = 0x0605;
constexpr int kLastRow = 24;

bool textMode(uint8_t mode) {
    return mode == 7 || mode < 4;
}

uint8_t lowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

// The cursor is read before its shape is changed; the other way round, the saved shape would be
// kNoCursor and the cursor would stay hidden.
WindowLayer::SavedCursor WindowLayer::hideCursor(uint8_t page) {
    SavedCursor saved{page, video_.getCursor(page)};
    video_.setCursorShape(kNoCursor);
    return saved;
}

void WindowLayer::restoreCursor(const SavedCursor& saved) {
    video_.setCursorPosition(saved.page, saved.cursor.position);
    video_.setCursorShape(saved.cursor.shape);
}

void WindowLayer::OpenWindow(int& status, int& handle, const int& top, const int& left,
                             const int& bottom, const int& right, const int& foreground,
                             const int& background, const int& frameFlag) {
    const VideoServices::Mode mode = video_.getVideoMode();
    const int lastColumn = mode.columns - 1;
    // Hidden before the checks, so each return below has to restore the cursor first.
    const SavedCursor saved = hideCursor(mode.page);

    if (!textMode(mode.mode)) {
        status = kGraphicsMode;
        handle = 0;
        restoreCursor(saved);
        return;
    }
    // The low byte is taken before the clamp: 258 becomes row 2, while -1 becomes 255 and then row
    // 24.
    const int t = std::min<int>(lowByte(top), kLastRow);
    const int b = std::min<int>(lowByte(bottom), kLastRow);
    const int l = std::min<int>(lowByte(left), lastColumn);
    const int r = std::min<int>(lowByte(right), lastColumn);
    // Compared after clamping, so rows 30 to 40 both become 24 and count as too small.
    if (t >= b || l >= r) {
        status = kTooSmall;
        handle = 0;
        restoreCursor(saved);
        return;
    }

    const uint8_t height = static_cast<uint8_t>(b - t + 1);
    const uint8_t width = static_cast<uint8_t>(r - l + 1);
    // Background 1 and foreground 14 give 16 + 14 = 0x1E. The foreground is cut to four bits so
    // that it cannot spill into the background: 31 counts as 15.
    const uint8_t attribute = lowByte(lowByte(background) * 16 + (lowByte(foreground) & 15));
    // Bytes 19-39 are never written: they stay zero.
    request_[0] = 0x00;
    request_[1] = 0xFF;
    request_[2] = 0x00;
    request_[3] = 0x01;
    request_[4] = static_cast<uint8_t>(t);
    request_[5] = static_cast<uint8_t>(l);
    request_[6] = height;
    request_[7] = width;
    request_[8] = attribute;
    request_[9] = attribute;
    request_[10] = attribute;
    request_[11] = static_cast<uint8_t>(t);
    request_[12] = static_cast<uint8_t>(l);
    request_[13] = static_cast<uint8_t>(b);
    request_[14] = static_cast<uint8_t>(r);
    request_[15] = mode.mode;
    request_[16] = mode.page;
    request_[17] = lowByte(lastColumn);
    request_[18] = frameFlag != 0 ? 1 : 0;

    const WindowDriver::Result result =
        driver_.open(height, static_cast<uint8_t>(l), width, WindowDriver::kRequestSize, request_);
    if (result.carry) {
        // An off-screen refusal, code 3, reaches the caller as 83.
        status = result.ax + kDriverError;
        handle = 0;
    } else {
        handle = result.ax;
    }
    restoreCursor(saved);
}

void WindowLayer::CloseWindow(int& status, const int& handle) {
    const VideoServices::Mode mode = video_.getVideoMode();
    const SavedCursor saved = hideCursor(mode.page);
    const uint16_t ax = driver_.close(static_cast<uint16_t>(handle & 0xFFFF));
    // Only codes from FFB0h up are errors: they wrap to 0-79.
    const long sum = static_cast<long>(ax) + kDriverError;
    // 0xFFB1 + 80 is 0x10001, so the status is 1, and 0xFFFF gives 79. 0xFFAF + 80 is 0xFFFF,
    // which does not wrap and counts as success.
    status = sum > 0xFFFF ? static_cast<int>(sum - 0x10000) : 0;
    restoreCursor(saved);
}

}  // namespace examrun
