// SPDX-License-Identifier: MIT
// The HTML of question banks (GIFT's [html], QTI's item bodies, 2.1
// passages) through libxml2's HTML parser to lines. The first byte chooses
// a fragment or a whole page; the rest is the HTML.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/itembank/shared/html_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string html(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        itembank::htmlToText(html);
    } else {
        itembank::htmlPageToText(html);
    }
    itembank::collapseSpaces(html);
    return 0;
}
