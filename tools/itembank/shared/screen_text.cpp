// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/screen_text.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "console/cp437.h"
#include "tools/itembank/shared/cp437_text.h"

namespace itembank {

namespace {

// Plain forms of the characters that text from word processors and web
// pages carries most often.
const char* plainForm(char32_t cp) {
    switch (cp) {
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:
        case 0x02BC:
            return "'";
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033:
            return "\"";
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015:
        case 0x2212:
            return "-";
        case 0x2026:
            return "...";
        case 0x00A0:
        case 0x2002:
        case 0x2003:
        case 0x2009:
        case 0x202F:
            return " ";
        case 0x00AD:
        case 0x200B:
        case 0xFEFF:
            return "";
        case 0x00D7:
            return "x";
        case 0x2260:
            return "=/=";
        case 0x2192:
            return "->";
        case '\t':
            return " ";
        default:
            return nullptr;
    }
}

// Latin Extended-A (U+0100-U+017F) by its nearest letters in the code page.
constexpr const char* kLatinExtendedA[128] = {
    "A", "a", "A",  "a",  "A", "a", "C", "c", "C", "c",  "C", "c", "C", "c", "D", "d",
    "D", "d", "E",  "e",  "E", "e", "E", "e", "E", "e",  "E", "e", "G", "g", "G", "g",
    "G", "g", "G",  "g",  "H", "h", "H", "h", "I", "i",  "I", "i", "I", "i", "I", "i",
    "I", "i", "IJ", "ij", "J", "j", "K", "k", "k", "L",  "l", "L", "l", "L", "l", "L",
    "l", "L", "l",  "N",  "n", "N", "n", "N", "n", "'n", "N", "n", "O", "o", "O", "o",
    "Ö", "ö", "OE", "oe", "R", "r", "R", "r", "R", "r",  "S", "s", "S", "s", "S", "s",
    "S", "s", "T",  "t",  "T", "t", "T", "t", "U", "u",  "U", "u", "U", "u", "U", "u",
    "Ü", "ü", "U",  "u",  "W", "w", "Y", "y", "Y", "Z",  "z", "Z", "z", "Z", "z", "s",
};

// A letter or sign the code page lacks, by its nearest form there: the
// same letter with a like accent, else the plain letter.
const char* nearestForm(char32_t cp) {
    if (cp >= 0x0100 && cp <= 0x017F) return kLatinExtendedA[cp - 0x0100];
    switch (cp) {
        case U'À':
        case U'Á':
        case U'Â':
        case U'Ã':
            return "A";
        case U'ã':
            return "a";
        case U'È':
        case U'Ê':
        case U'Ë':
            return "E";
        case U'Ì':
        case U'Í':
        case U'Î':
        case U'Ï':
            return "I";
        case U'Ð':
            return "D";
        case U'ð':
            return "d";
        case U'Ò':
        case U'Ó':
        case U'Ô':
        case U'Õ':
        case U'Ø':
            return "O";
        case U'õ':
        case U'ø':
            return "o";
        case U'Ù':
        case U'Ú':
        case U'Û':
            return "U";
        case U'Ý':
            return "Y";
        case U'ý':
            return "y";
        case U'Þ':
            return "Th";
        case U'þ':
            return "th";
        case U'Ș':
        case U'Ş':
            return "S";
        case U'ș':
            return "s";
        case U'Ț':
            return "T";
        case U'ț':
            return "t";
        case U'β':
            return "ß";
        case U'μ':
            return "µ";
        case U'∑':
            return "Σ";
        case 0x2126:
            return "\u03A9";  // the ohm sign: omega
        case 0x22C5:
            return "\u00B7";  // the dot operator: the middle dot
        default:
            return nullptr;
    }
}

// Combining accents (as a decomposed "e" + U+0301 brings them): the letter
// before stands alone.
bool isCombiningMark(char32_t cp) {
    return cp >= 0x0300 && cp <= 0x036F;
}

}  // namespace

std::string toScreenText(const std::string& utf8, std::vector<std::string>& lacking) {
    std::vector<std::string> replaced;
    return toScreenText(utf8, lacking, replaced);
}

std::string toScreenText(const std::string& utf8, std::vector<std::string>& lacking,
                         std::vector<std::string>& replaced) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto first = static_cast<unsigned char>(utf8[i]);
        if (first >= 0x20 && first < 0x7F) {
            out += static_cast<char>(first);
            ++i;
            continue;
        }
        size_t length = 1;
        const char32_t cp = proctor::decodeUtf8One(std::string_view(utf8).substr(i), &length);
        const std::string glyph = utf8.substr(i, length);
        i += length;
        if (const char* plain = plainForm(cp)) {
            out += plain;
            continue;
        }
        if (const char* nearest = nearestForm(cp); nearest != nullptr || isCombiningMark(cp)) {
            const std::string form = nearest != nullptr ? nearest : "";
            std::vector<std::string> none;
            out += toScreenText(form, none);
            replaced.push_back(glyph + " \u2192 " + (form.empty() ? "(left out)" : form));
            continue;
        }
        const std::optional<uint8_t> code = cp437Code(cp);
        // Control characters and the codes that end lines or files cannot
        // stand in a line of text.
        if (code && cp >= 0x20 && cp != 0x7F && *code != 10 && *code != 13 && *code != 26) {
            out += static_cast<char>(*code);
            continue;
        }
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
        // A control character is named, never shown: C1 codes move
        // terminals as the C0 ones do.
        const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
        lacking.push_back(control ? std::string(name) : "\"" + glyph + "\" (" + name + ")");
        out += '?';
    }
    return out;
}

std::vector<std::string> wrapLine(const std::string& line, size_t width, size_t indent) {
    if (line.size() <= width) return {line};
    std::vector<std::string> lines;
    const size_t lead = line.find_first_not_of(' ');
    std::string current = line.substr(0, lead == std::string::npos ? 0 : lead);
    const std::string pad(indent, ' ');
    size_t at = current.size();
    const std::string_view whole(line);
    // Whether `current` holds a word yet, or only its indent.
    bool fresh = true;
    while (at < line.size()) {
        const size_t end = std::min(line.find(' ', at), line.size());
        std::string_view word = whole.substr(at, end - at);
        at = end == line.size() ? end : line.find_first_not_of(' ', end);
        if (at == std::string::npos) at = line.size();
        if (word.empty()) continue;
        const size_t need = current.size() + (fresh ? 0 : 1) + word.size();
        if (need <= width) {
            if (!fresh) current += ' ';
            current += word;
            fresh = false;
            continue;
        }
        if (!fresh) {
            lines.push_back(current);
            current = pad;
        }
        // A word longer than a line is cut in pieces by moving along it:
        // taking each piece off its front would copy the rest every time.
        while (current.size() + word.size() > width) {
            const size_t room = width > current.size() ? width - current.size() : 1;
            lines.push_back(current + std::string(word.substr(0, room)));
            word.remove_prefix(room);
            current = pad;
        }
        current += word;
        fresh = word.empty();
    }
    if (!fresh) lines.push_back(current);
    return lines;
}

}  // namespace itembank
