#include "engine/message_windows.h"

#include "engine/window/window_layer.h"

namespace examrun {

void FillWindowParameters(RunState& state) {
    state.windowStatus = 1;
    state.messageWindow = WindowParameters{1, 14, 1, 20, 68};
    state.infoWindow = WindowParameters{2, 1, 1, 23, 78};
    state.windowForeground = 7;
    state.windowBackground = 0;
    state.windowFrame = 1;
}

namespace {

void open(RunState& state, WindowParameters& set) {
    state.windows->OpenWindow(state.windowStatus, set.handle, set.top, set.left, set.bottom,
                              set.right, state.windowForeground, state.windowBackground,
                              state.windowFrame);
}

}  // namespace

void OpenMessageWindow(RunState& state) {
    open(state, state.messageWindow);
    // A tone still pending would sound over the message.
    state.errorTonePending = false;
}

void CloseMessageWindow(RunState& state) {
    state.windows->CloseWindow(state.windowStatus, state.messageWindow.handle);
}

void OpenInfoWindow(RunState& state) {
    open(state, state.infoWindow);
}

void CloseInfoWindow(RunState& state) {
    state.windows->CloseWindow(state.windowStatus, state.infoWindow.handle);
}

}  // namespace examrun
