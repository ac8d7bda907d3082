// SPDX-License-Identifier: MIT
#include "engine/message_windows.h"

#include "common/item_screen.h"

namespace examrun {

namespace {

namespace item_screen = proctor::item_screen;

// Opens the two framed windows that lie over the item screen. RunState points to the newest
// message window, and opening another releases the one before it, so just one of them still owns a
// window to close. The info window is not tracked there; its caller owns it.
constexpr WindowRect windowRect(item_screen::Rect rect) {
    return {rect.top, rect.left, rect.bottom, rect.right};
}

constexpr WindowRect kMessageWindow = windowRect(item_screen::kMessageWindow);
constexpr WindowRect kInfoWindow = windowRect(item_screen::kInfoWindow);
// Both windows: colour 7 on black, framed.
constexpr int kForeground = 7;
constexpr int kBackground = 0;

Window open(RunState& state, const WindowRect& rect) {
    return Window(state.windows.stack, rect, kForeground, kBackground, true);
}

}  // namespace

MessageWindow::MessageWindow(RunState& state) : state_(state) {
    if (state.windows.message != nullptr) state.windows.message->window_.release();
    window_ = open(state, kMessageWindow);
    state.windows.message = this;
    // A tone still pending would sound over the message.
    state.errorTonePending = false;
}

MessageWindow::~MessageWindow() {
    close();
}

void MessageWindow::close() {
    window_.close();
    // A replaced window may be closed after its successor opened, and must not clear the
    // successor's entry. Through the destructor this also keeps the state from pointing at a dead
    // object.
    if (state_.windows.message == this) state_.windows.message = nullptr;
}

Window openInfoWindow(RunState& state) {
    return open(state, kInfoWindow);
}

}  // namespace examrun
