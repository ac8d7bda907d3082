#pragma once
// The items of the section one after another, each through its states:
// answering, then in Tutor mode a second attempt and reviewing.

#include "engine/run_state.h"

namespace examrun {

enum class SectionEnd {
    Completed,  // the last item is done
    Left,       // left through the quit dialog
};

// Runs from the end of start-up until the section ends.
SectionEnd RunItemLoop(RunState& state);

}  // namespace examrun
