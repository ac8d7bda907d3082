// SPDX-License-Identifier: MIT
// The section data file is delivered by content authors: any bytes must
// load or fail with a number, never write past a table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/section_format.h"
#include "console/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    proctor::MemoryByteSource source(std::string(reinterpret_cast<const char*>(data), size));
    try {
        proctor::SectionBudget budget;
        const std::vector<std::string> phrases = proctor::readPhraseTable(source, budget);
        for (int item = 0; item < proctor::limits::kItems && !source.atEnd(); ++item) {
            proctor::readItemRecord(source, phrases, budget);
        }
    } catch (const proctor::Failure&) {
    }
    return 0;
}
