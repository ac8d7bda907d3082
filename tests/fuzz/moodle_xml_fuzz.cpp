// SPDX-License-Identifier: MIT
// Moodle XML exports come from any Moodle site or hand: any bytes must
// give items, skips, warnings or a refusal naming the file, never a crash
// or memory past the bounds.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "tools/itembank/formats/moodle_xml/moodle_xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    itembank::ImportLog log;
    try {
        itembank::readMoodleXml("f.xml", std::string(reinterpret_cast<const char*>(data), size),
                                log);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
