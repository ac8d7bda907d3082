// SPDX-License-Identifier: MIT
// Aiken files, and the look that tells them from GIFT: any bytes must give
// items or skips, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/itembank/formats/aiken/aiken_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    itembank::looksLikeAiken(text);
    itembank::ImportLog log;
    itembank::readAiken("f.aiken", text, log);
    return 0;
}
