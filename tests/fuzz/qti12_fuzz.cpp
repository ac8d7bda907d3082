// SPDX-License-Identifier: MIT
// QTI 1.2 files (questestinterop) of Canvas, Blackboard, Respondus and the
// rest: any bytes must give items, skips, warnings or a refusal naming the
// file, never a crash or memory past the bounds. Cartridges as a whole go
// through qti_zip_fuzz.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tools/itembank/formats/qti/qti12_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    itembank::ImportLog log;
    try {
        itembank::readQti12("f.xml", std::string(reinterpret_cast<const char*>(data), size), log);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
