#pragma once
// The video services the window layer asks about the screen: the mode, the
// active page, and the text cursor's position and shape. Values are packed
// as the PC's video interrupt packs them, so the window routines read like
// the calls they stand for.

#include <cstdint>

#include "console/console.h"

namespace examrun {

class VideoServices {
  public:
    struct Mode {
        uint8_t mode = 3;      // 0-3 and 7 are text modes
        uint8_t columns = 80;  // screen columns
        uint8_t page = 0;      // active display page
    };
    struct Cursor {
        uint16_t position = 0;  // row (from 0) in the high byte, column (from 0) low
        uint16_t shape = 0;     // start line high, end line low
    };

    virtual ~VideoServices() = default;
    virtual Mode getVideoMode() = 0;
    virtual Cursor getCursor(uint8_t page) = 0;
    virtual void setCursorShape(uint16_t shape) = 0;
    virtual void setCursorPosition(uint8_t page, uint16_t position) = 0;
};

// A start line below the end line, or bit 5 of the start, hides the cursor.
bool cursorShapeVisible(uint16_t shape);

// Text mode 3, 80 columns, page 0, over the console's screen. The shape
// follows the screen's cursor visibility, which the programs set directly.
class ScreenVideoServices : public VideoServices {
  public:
    // The usual two-line underline cursor of an 80-column text mode.
    static constexpr uint16_t kVisibleShape = 0x0607;
    static constexpr uint16_t kHiddenShape = 0x2000;

    explicit ScreenVideoServices(proctor::Console& console) : console_(console) {}

    Mode getVideoMode() override { return Mode{}; }
    Cursor getCursor(uint8_t page) override;
    void setCursorShape(uint16_t shape) override;
    // There is only page 0; a position on any other page goes nowhere.
    void setCursorPosition(uint8_t page, uint16_t position) override;

  private:
    proctor::Console& console_;
    uint16_t shape_ = kVisibleShape;
};

}  // namespace examrun
