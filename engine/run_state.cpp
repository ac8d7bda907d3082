#include "engine/run_state.h"

#include "engine/error_handler.h"
#include "engine/message_windows.h"

namespace examrun {

const char* ModeName(Mode mode) {
    return mode == Mode::Test ? "Test" : "Tutor";
}

RunState::RunState(Console& c, proctor::InstallationParameters p)
    : console(c), parms(std::move(p)), screenWindows(c) {
    windows = &screenWindows.layer;
    ArmErrorHandler(*this);
    FillWindowParameters(*this);
}

RunState::~RunState() {
    console.removeTickHandler();
}

}  // namespace examrun
