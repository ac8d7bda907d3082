// The carried console state arrives from outside the program: whatever it
// holds, it is either taken whole or ignored.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/carried_state.h"
#include "console/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto state = proctor::decodeCarriedState(bytes, getpid())) {
        proctor::HeadlessBackend backend("FUZZ", {});
        backend.restoreState(state->backendState);
        proctor::Screen screen = state->screen;
        screen.writeText("x");
    }
    proctor::HeadlessBackend backend("FUZZ", {});
    backend.restoreState(bytes);
    return 0;
}
