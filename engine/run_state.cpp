// SPDX-License-Identifier: MIT
#include "engine/run_state.h"

#include "engine/error_handler.h"

namespace examrun {

const char* modeName(Mode mode) {
    return mode == Mode::Test ? "Test" : "Tutor";
}

RunState::RunState(Console& c, proctor::InstallationParameters p)
    : console(c), parms(std::move(p)), windows(c.screen()) {
    armErrorHandler(*this);
}

// The console outlives the state, so a tick arriving later would reach a destroyed clock if the
// handler stayed.
RunState::~RunState() {
    console.removeTickHandler();
}

}  // namespace examrun
