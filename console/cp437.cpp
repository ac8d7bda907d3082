// SPDX-License-Identifier: MIT
#include "console/cp437.h"

#include <array>

namespace proctor {

namespace {

// Code page 437 as the PC draws it: 0 blank, 1-31 and 127 their glyphs.
constexpr std::array<const char*, 256> kGlyphTexts = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",  "►",  "◄", "↕",
    "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼", " ", "!", "\"", "#",  "$", "%",
    "&", "'", "(", ")", "*", "+", ",", "-", ".", "/", "0", "1", "2", "3", "4", "5",  "6",  "7", "8",
    "9", ":", ";", "<", "=", ">", "?", "@", "A", "B", "C", "D", "E", "F", "G", "H",  "I",  "J", "K",
    "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[",  "\\", "]", "^",
    "_", "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n",  "o",  "p", "q",
    "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂", "Ç", "ü",  "é",  "â", "ä",
    "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ", "ô", "ö",  "ò",  "û", "ù",
    "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",  "¿",  "⌐", "¬",
    "½", "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║",  "╗",  "╝", "╜",
    "╛", "┐", "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═",  "╬",  "╧", "╨",
    "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀", "α",  "ß",  "Γ", "π",
    "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±", "≥", "≤",  "⌠",  "⌡", "÷",
    "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// The same glyphs packed in place, so that the table holds no pointers: a
// table of pointers is relocated, page by page, at every program start.
struct Glyph {
    // Room for the longest UTF-8 form in the table, such as "►" with three bytes. There is no
    // closing NUL, so the bytes mean nothing without `size`.
    char bytes[3];
    uint8_t size;
};

// Evaluated at compile time: a glyph text longer than `bytes` would write outside the array, which
// a constant expression may not do, so the build would stop.
constexpr std::array<Glyph, 256> packGlyphs() {
    std::array<Glyph, 256> packed{};
    for (size_t code = 0; code < packed.size(); ++code) {
        const std::string_view text = kGlyphTexts[code];
        packed[code].size = static_cast<uint8_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i) packed[code].bytes[i] = text[i];
    }
    return packed;
}

constexpr std::array<Glyph, 256> kGlyphs = packGlyphs();

}  // namespace

// The view points into the static table, so it stays valid for the whole run, and a uint8_t cannot
// index past its 256 entries.
std::string_view cp437ToUtf8(uint8_t code) {
    return {kGlyphs[code].bytes, kGlyphs[code].size};
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The cast matters where char is signed: code 0x80 would otherwise be negative. It also
    // selects the overload for a single code.
    for (char c : bytes) out += cp437ToUtf8(static_cast<uint8_t>(c));
    return out;
}

std::optional<uint8_t> utf8CharToCp437(char32_t codePoint) {
    // Code 0 is left out because its glyph is a space, which would otherwise come back as 0. ASCII
    // is skipped here and answered below.
    for (int code = 1; code < 256; ++code) {
        if (code >= 32 && code < 127) continue;
        if (decodeUtf8One(cp437ToUtf8(static_cast<uint8_t>(code))) == codePoint)
            return static_cast<uint8_t>(code);
    }
    if (codePoint >= 32 && codePoint < 127) return static_cast<uint8_t>(codePoint);
    return std::nullopt;
}

char32_t decodeUtf8One(std::string_view text, size_t* length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // These defaults are the answer for malformed text: U+FFFD and one byte taken, so a caller
    // that steps by `length` still moves on. An empty text takes 0.
    size_t n = 1;
    char32_t cp = 0xFFFD;
    if (text.empty()) {
        n = 0;
    } else if (byte(0) < 0x80) {
        cp = byte(0);
    } else {
        const int extra = byte(0) >= 0xF0 ? 3 : byte(0) >= 0xE0 ? 2 : byte(0) >= 0xC0 ? 1 : 0;
        if (extra > 0 && text.size() > static_cast<size_t>(extra)) {
            // The mask keeps the lead byte's payload. For E2 96 BA `extra` is 2 and the mask 0x0F,
            // leaving 2; adding six bits at a time gives 0x96, then 0x25BA, "►".
            cp = byte(0) & (0x3F >> extra);
            bool ok = true;
            for (int i = 1; i <= extra; ++i) {
                if ((byte(i) & 0xC0) != 0x80) ok = false;
                cp = (cp << 6) | (byte(i) & 0x3F);
            }
            if (ok)
                n = static_cast<size_t>(extra) + 1;
            else
                cp = 0xFFFD;
        }
    }
    if (length) *length = n;
    return cp;
}

}  // namespace proctor
