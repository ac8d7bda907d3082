#pragma once
// Open window and Close window: check and pack a window's geometry and
// colours into the driver's request, and keep the text cursor as it was.
// Rows and columns count from 0 here.

#include "engine/window/video_services.h"
#include "engine/window/window_driver.h"

namespace examrun {

class WindowLayer {
  public:
    static constexpr int kGraphicsMode = 34;  // status: not a text mode
    static constexpr int kTooSmall = 35;      // status: under two rows or columns
    static constexpr int kDriverError = 80;   // status: 80 plus the driver's code

    WindowLayer(VideoServices& video, WindowDriver& driver) : video_(video), driver_(driver) {}

    // `status` is written only when the open fails; `handle` gets the
    // driver's handle, or 0 on any failure. Only the low byte of the six
    // inputs counts; a non-zero frame flag means a frame.
    void OpenWindow(int& status, int& handle, const int& top, const int& left, const int& bottom,
                    const int& right, const int& foreground, const int& background,
                    const int& frameFlag);
    // `status` becomes 0, or the driver's error (FFB0h-FFFFh) plus 80.
    void CloseWindow(int& status, const int& handle);

    // The one request area that every open fills.
    const WindowDriver::Request& request() const { return request_; }

  private:
    struct SavedCursor {
        uint8_t page = 0;
        VideoServices::Cursor cursor;
    };
    SavedCursor hideCursor(uint8_t page);
    void restoreCursor(const SavedCursor& saved);

    VideoServices& video_;
    WindowDriver& driver_;
    WindowDriver::Request request_{};
};

// The video services and window driver of a run, over its console.
struct ScreenWindows {
    explicit ScreenWindows(proctor::Console& console)
        : video(console), driver(console.screen()), layer(video, driver) {}
    ScreenVideoServices video;
    ScreenWindowDriver driver;
    WindowLayer layer;
};

}  // namespace examrun
