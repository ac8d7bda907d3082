// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/imported_item.h"

#include "console/printable_text.h"
#include "tools/itembank/shared/import_bounds.h"

namespace itembank {

// The one filter of the package, so that a message is as safe here as on
// its way out.
std::string visibleText(const std::string& text) {
    return proctor::printableText(text);
}

namespace {

size_t textBytes(const std::vector<std::string>& lines) {
    size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size();
    return bytes;
}

// Counts stem, choices and explanations, the parts that become screen text; origin, category and
// the other short fields are left out.
size_t textBytes(const ImportedItem& item) {
    size_t bytes = textBytes(item.stem) + textBytes(item.choices);
    for (const std::vector<std::string>& explanation : item.explanations)
        bytes += textBytes(explanation);
    return bytes;
}

std::string kibText(size_t bytes) {
    // Rounds up, so that a text just over the limit is not reported as being exactly at it: 1025
    // bytes give 2048 >> 10, or 2 KiB.
    return std::to_string((bytes + 1023) >> 10) + " KiB";
}

}  // namespace

void ImportLog::add(ImportedItem item) {
    // Size is tested before the count, so a skipped item takes no place and does not trigger
    // TooManyItems.
    if (const size_t bytes = textBytes(item); bytes > kMostItemTextBytes) {
        skip(item.origin,
             kibText(bytes) + " of text; an item holds at most " + kibText(kMostItemTextBytes));
        return;
    }
    if (items.size() >= kMostImportedItems) {
        throw TooManyItems(item.origin + ": more than " + std::to_string(kMostImportedItems) +
                           " items; an import takes at most that (ten tests of 450)");
    }
    items.push_back(std::move(item));
}

void ImportLog::addMaterial(ImportedMaterial material) {
    // Unlike an item, a passage that is too long ends the import instead of being skipped.
    if (const size_t bytes = textBytes(material.lines); bytes > kMostItemTextBytes) {
        throw BoundExceeded(material.id + ": a passage of " + kibText(bytes) +
                            "; one holds at most " + kibText(kMostItemTextBytes));
    }
    materials.push_back(std::move(material));
}

}  // namespace itembank
