// SPDX-License-Identifier: MIT
#pragma once
// The engine's two windows over the item screen.

#include "engine/run_state.h"
#include "engine/window_stack.h"

namespace examrun {

// Screen rows 15-21, columns 2-69, for the explanations, the quit dialog
// and the error box; opening one clears error tone pending. A message
// window opened over another (the error box over an explanation or the
// dialog) takes its place: the one under it stays on the screen when the
// box goes, and its owner's close then closes nothing.
class MessageWindow {
  public:
    explicit MessageWindow(RunState& state);
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    void close();

  private:
    RunState& state_;
    Window window_;
};

// Screen rows 2-24, columns 2-79.
Window openInfoWindow(RunState& state);

}  // namespace examrun
