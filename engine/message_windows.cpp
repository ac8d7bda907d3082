#include "engine/message_windows.h"

namespace examrun {

namespace {

constexpr WindowRect kMessageWindow{15, 2, 21, 69};
constexpr WindowRect kInfoWindow{2, 2, 24, 79};
// Both windows: colour 7 on black, framed.
constexpr int kForeground = 7;
constexpr int kBackground = 0;

int open(RunState& state, const WindowRect& rect) {
    return state.windows.stack.open(rect, kForeground, kBackground, true);
}

}  // namespace

void OpenMessageWindow(RunState& state) {
    state.windows.message = open(state, kMessageWindow);
    // A tone still pending would sound over the message.
    state.errorTonePending = false;
}

void CloseMessageWindow(RunState& state) {
    state.windows.stack.close(state.windows.message);
}

void OpenInfoWindow(RunState& state) {
    state.windows.info = open(state, kInfoWindow);
}

void CloseInfoWindow(RunState& state) {
    state.windows.stack.close(state.windows.info);
}

}  // namespace examrun
