#include "tools/itembank/imported_item.h"

#include "console/printable_text.h"

namespace itembank {

// The one filter of the package, so that a message is as safe here as on
// its way out.
std::string visibleText(const std::string& text) {
    return proctor::printableText(text);
}

}  // namespace itembank
