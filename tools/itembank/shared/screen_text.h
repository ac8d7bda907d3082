// SPDX-License-Identifier: MIT
#pragma once
// Outside text made ready for the 80-column CP437 screen: characters the
// code page lacks turned into their plain forms, and lines wrapped at
// word boundaries.

#include <string>
#include <vector>

namespace itembank {

// UTF-8 to CP437. Typographic quotes, dashes, the ellipsis and the
// non-breaking space become their plain forms; a letter the code page
// lacks becomes its nearest form ("Ł" L, "ő" ö) and is added to
// `replaced` as "Ł → L"; a character with no plain form becomes "?" and is
// added to `lacking` (its "U+XXXX" name and glyph).
std::string toScreenText(const std::string& utf8, std::vector<std::string>& lacking,
                         std::vector<std::string>& replaced);
std::string toScreenText(const std::string& utf8, std::vector<std::string>& lacking);

// `line` broken at spaces into lines of at most `width` characters (a word
// longer than that is cut); lines after the first start with `indent`
// spaces. The line's own leading spaces are kept on its first line.
std::vector<std::string> wrapLine(const std::string& line, size_t width, size_t indent = 0);

}  // namespace itembank
