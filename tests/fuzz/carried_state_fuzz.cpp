// SPDX-License-Identifier: MIT
// The carried console state arrives from outside the program: whatever it
// holds, it is either taken whole or ignored.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/carried_state.h"
#include "console/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // A kept input was written by another process: its pid field (bytes
    // 8-15) is taken as this one's, so that the decoder reads past it.
    std::string own(bytes);
    if (own.size() >= 16) {
        const auto pid = static_cast<uint64_t>(getpid());
        for (size_t i = 0; i < 8; ++i) own[8 + i] = static_cast<char>((pid >> (8 * i)) & 0xFF);
    }
    if (auto state = proctor::decodeCarriedState(own, getpid())) {
        proctor::HeadlessBackend backend("FUZZ", {});
        backend.restoreState(state->backendState, state->screen);
        proctor::Screen screen = state->screen;
        screen.writeText("x");
    }
    proctor::HeadlessBackend backend("FUZZ", {});
    backend.restoreState(bytes, proctor::Screen{});
    return 0;
}
