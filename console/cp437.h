// SPDX-License-Identifier: MIT
#pragma once
// Code page 437, the character set of every screen and data file, to and
// from Unicode (UTF-8). One table serves the terminal, the transcripts and
// the authoring tool.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace proctor {

// The glyph of a code as UTF-8: 0 is a space, 1-31 and 127 their PC glyphs
// (16 is "►", 17 "◄"), 128-255 the standard code page.
std::string_view cp437ToUtf8(uint8_t code);
std::string cp437ToUtf8(std::string_view bytes);
// The code of a Unicode character, or nothing when CP437 lacks it. ASCII
// maps to itself; the glyphs of 1-31 and 127 map to those codes.
std::optional<uint8_t> utf8CharToCp437(char32_t codePoint);
// Decodes the first UTF-8 character of `text` (U+FFFD when malformed);
// `length` receives the bytes it took.
char32_t decodeUtf8One(std::string_view text, size_t* length = nullptr);

}  // namespace proctor
