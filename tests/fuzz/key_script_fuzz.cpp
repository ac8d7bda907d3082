// SPDX-License-Identifier: MIT
// Key scripts come from content authors and testers: any bytes must end in
// tokens or a clear message.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        proctor::parseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size),
                                "fuzz");
    } catch (const proctor::KeyScriptError&) {
    }
    return 0;
}
