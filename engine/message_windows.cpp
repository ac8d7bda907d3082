#include "engine/message_windows.h"

#include "common/item_screen.h"

namespace examrun {

namespace {

namespace item_screen = proctor::item_screen;

constexpr WindowRect windowRect(item_screen::Rect rect) {
    return {rect.top, rect.left, rect.bottom, rect.right};
}

constexpr WindowRect kMessageWindow = windowRect(item_screen::kMessageWindow);
constexpr WindowRect kInfoWindow = windowRect(item_screen::kInfoWindow);
// Both windows: colour 7 on black, framed.
constexpr int kForeground = 7;
constexpr int kBackground = 0;

int open(RunState& state, const WindowRect& rect) {
    return state.windows.stack.open(rect, kForeground, kBackground, true);
}

}  // namespace

void openMessageWindow(RunState& state) {
    state.windows.message = open(state, kMessageWindow);
    // A tone still pending would sound over the message.
    state.errorTonePending = false;
}

void closeMessageWindow(RunState& state) {
    state.windows.stack.close(state.windows.message);
}

void openInfoWindow(RunState& state) {
    state.windows.info = open(state, kInfoWindow);
}

void closeInfoWindow(RunState& state) {
    state.windows.stack.close(state.windows.info);
}

}  // namespace examrun
