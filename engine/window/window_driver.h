#pragma once
// The text-window driver behind the window layer: it opens a window from a
// 40-byte request, saving what the rectangle covered, and closes it by
// handle, putting that back.

#include <array>
#include <cstdint>
#include <vector>

#include "console/screen.h"

namespace examrun {

class WindowDriver {
  public:
    static constexpr int kRequestSize = 40;
    using Request = std::array<uint8_t, kRequestSize>;
    // Carry set: `ax` is an error code; clear: the new window's handle.
    struct Result {
        bool carry = false;
        uint16_t ax = 0;
    };

    virtual ~WindowDriver() = default;
    // height, left column and width as the caller also packed them in the
    // request; `length` is the request's size.
    virtual Result open(uint8_t height, uint8_t left, uint8_t width, uint16_t length,
                        const Request& request) = 0;
    // 0 when closed; an error is FFB0h-FFFFh.
    virtual uint16_t close(uint16_t handle) = 0;
};

// Our own driver over the console's screen. Windows stack; closing one that
// others overlap hands what it saved to the window above, so every close
// leaves the screen as if that window had never been opened. A window that
// is never closed costs only its saved cells.
class ScreenWindowDriver : public WindowDriver {
  public:
    // Error codes (the caller reports 80 plus the code).
    static constexpr uint16_t kBadLength = 1;  // the request is not 40 bytes
    static constexpr uint16_t kMismatch = 2;   // registers and request disagree
    static constexpr uint16_t kOffScreen = 3;  // empty or outside the screen
    static constexpr uint16_t kUnknownHandle = 0xFFFF;

    explicit ScreenWindowDriver(proctor::Screen& screen) : screen_(screen) {}

    Result open(uint8_t height, uint8_t left, uint8_t width, uint16_t length,
                const Request& request) override;
    uint16_t close(uint16_t handle) override;

    size_t openWindows() const { return windows_.size(); }

  private:
    struct Window {
        uint16_t handle = 0;
        int top = 0;  // from 0, like the request
        int left = 0;
        int height = 0;
        int width = 0;
        std::vector<proctor::Cell> saved;  // row by row
        bool covers(int row, int column) const {
            return row >= top && row < top + height && column >= left && column < left + width;
        }
        proctor::Cell& savedAt(int row, int column) {
            return saved[static_cast<size_t>((row - top) * width + (column - left))];
        }
    };

    uint16_t nextHandle();
    void draw(const Window& window, uint8_t attribute, bool frame);

    proctor::Screen& screen_;
    std::vector<Window> windows_;  // the order of opening, the top one last
    uint16_t lastHandle_ = 0;
};

}  // namespace examrun
