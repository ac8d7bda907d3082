// SPDX-License-Identifier: MIT
#include "tools/itembank/source/item_readability.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "tools/itembank/shared/screen_text.h"

namespace itembank {

namespace {

constexpr std::string_view kBareImage = "[image: ]";

// Whether the text shows anything to read once on the screen: a letter, a
// digit or a sign other than "?" once images without text are taken out.
bool readable(const std::string& utf8) {
    std::string text = utf8;
    for (size_t at = text.find(kBareImage); at != std::string::npos; at = text.find(kBareImage)) {
        text.erase(at, kBareImage.size());
    }
    std::vector<std::string> lacking;
    const std::string shown = toScreenText(text, lacking);
    return std::any_of(shown.begin(), shown.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || std::isalnum(u) || (std::ispunct(u) && c != '?');
    });
}

std::string quoted(const std::string& text) {
    return "\"" + visibleText(text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
}

}  // namespace

std::string unreadableReason(const ImportedItem& item) {
    std::string stem;
    for (const std::string& line : item.stem) stem += (stem.empty() ? "" : " ") + line;
    // An empty stem is the author's choice (the choices say it all).
    if (!stem.empty() && !readable(stem))
        return "the stem has nothing the screen can show (it reads " + quoted(stem) + ")";
    if (!item.choices.empty() &&
        std::none_of(item.choices.begin(), item.choices.end(), [](const std::string& choice) {
            return choice.empty() || readable(choice);
        })) {
        return "no choice has anything the screen can show (choice A reads " +
               quoted(item.choices.front()) + ")";
    }
    return "";
}

void skipUnreadableItems(ImportLog& log) {
    std::vector<ImportedItem> kept;
    for (ImportedItem& item : log.items) {
        if (const std::string why = unreadableReason(item); !why.empty()) {
            log.skip(item.origin, why);
        } else {
            kept.push_back(std::move(item));
        }
    }
    log.items = std::move(kept);
}

}  // namespace itembank
