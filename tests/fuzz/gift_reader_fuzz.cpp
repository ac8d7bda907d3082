// SPDX-License-Identifier: MIT
// GIFT files come from any learning platform or hand: any bytes must give
// items, skips or warnings, never a crash or memory past the bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/itembank/formats/gift/gift_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    itembank::ImportLog log;
    itembank::readGift("f.gift", std::string_view(reinterpret_cast<const char*>(data), size), log);
    return 0;
}
