// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/cp437_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "console/cp437.h"
#include "tools/itembank/shared/import_bounds.h"

namespace itembank {

namespace {

std::string codePointName(char32_t cp) {
    // Room to spare: "U+", at most eight hex digits and the ending zero take 11 bytes. Short
    // values are padded to four digits, so 9 gives U+0009.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// Words the reason for a character toCp437 has already refused; `code` is 0 when the character has
// none. The order matters: a tab is also below 0x20 and must be met before the general control
// character message, and both come before any message that would print the raw character.
std::string refusal(char32_t cp, std::string_view glyph, uint8_t code, TextUse use) {
    const std::string shown = "\"" + std::string(glyph) + "\" (" + codePointName(cp) + ")";
    if (cp == U'\t') return "tab character: use spaces";
    if (cp < 0x20 || cp == 0x7F) return "control character " + codePointName(cp);
    if (code == 10) return "character " + shown + " would be byte 10, which ends a line";
    if (use == TextUse::DosLine && code == 13) {
        return "character " + shown + " would be byte 13, half of a line end";
    }
    if (use == TextUse::DosLine && code == 26) {
        return "character " + shown + " would be byte 26, which ends a DOS text file";
    }
    return "character " + shown + " is not in code page 437";
}

}  // namespace

// Finds the character by binary search in a table built on the first call. Code 0 is not entered
// in it.
std::optional<uint8_t> cp437Code(char32_t codePoint) {
    // Every character a code stands for, in order, with the code: the
    // glyphs of the codes outside printable ASCII first (the lowest code
    // of a glyph wins), then printable ASCII for itself, as the console
    // maps them.
    struct Entry {
        char32_t codePoint;
        uint8_t code;
    };
    static const std::vector<Entry> table = [] {
        std::vector<Entry> entries;
        const auto add = [&](char32_t cp, int code) {
            // The first code added for a character stays and later ones are dropped, so the order
            // of the two loops below decides ties. With at most 255 entries a linear scan is
            // enough.
            for (const Entry& e : entries) {
                if (e.codePoint == cp) return;
            }
            entries.push_back({cp, static_cast<uint8_t>(code)});
        };
        for (int code = 1; code < 256; ++code) {
            if (code >= 32 && code < 127) continue;
            add(proctor::decodeUtf8One(proctor::cp437ToUtf8(static_cast<uint8_t>(code))), code);
        }
        for (int code = 32; code < 127; ++code) add(static_cast<char32_t>(code), code);
        // The binary search needs this order. No two entries share a code point, so the result is
        // unambiguous.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.codePoint < b.codePoint; });
        return entries;
    }();
    const auto at =
        std::lower_bound(table.begin(), table.end(), codePoint,
                         [](const Entry& entry, char32_t cp) { return entry.codePoint < cp; });
    // lower_bound gives the first entry not below the character, which may be a neighbour or the
    // end of the table, so both have to be ruled out.
    if (at == table.end() || at->codePoint != codePoint) return std::nullopt;
    return at->code;
}

// Appends to `out` without clearing it, and on false leaves there whatever did convert; dropping
// that is up to the caller.
bool toCp437(std::string_view utf8, TextUse use, const std::string& file, int line,
             Diagnostics& diagnostics, std::string& out) {
    bool ok = true;
    for (size_t i = 0; i < utf8.size();) {
        const auto first = static_cast<unsigned char>(utf8[i]);
        // The scan below compares plain char. A byte from 0x80 up is either negative or above
        // 0x7E, so it ends the stretch whether char is signed or not.
        if (first >= 0x20 && first < 0x7F) {  // ASCII stands for itself, a stretch at once
            size_t end = i + 1;
            while (end < utf8.size() && utf8[end] >= 0x20 && utf8[end] < 0x7F) ++end;
            out.append(utf8.data() + i, end - i);
            i = end;
            continue;
        }
        size_t length = 1;
        const char32_t cp = proctor::decodeUtf8One(utf8.substr(i), &length);
        const std::string_view glyph = utf8.substr(i, length);
        // U+FFFD also stands for bytes that do not decode. A replacement character really written
        // in the source has the bytes EF BF BD; it is valid UTF-8 and goes on to the lookup below.
        if (cp == 0xFFFD && glyph != "\xEF\xBF\xBD") {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(utf8[i]));
            diagnostics.error(file, line, std::string("invalid UTF-8 (byte ") + byte + ")");
            ok = false;
            i += length;
            continue;
        }
        // Moved on before the checks, so that the `continue` of a refused character does not meet
        // it again.
        i += length;
        const std::optional<uint8_t> code = cp437Code(cp);
        // Byte 10 is refused for both uses, 13 and 26 only in a DOS line: "→" (26) passes in an
        // item and is refused in a DOS file. `!code` comes first because the later terms read
        // *code.
        const bool refused = !code || cp < 0x20 || cp == 0x7F || *code == 10 ||
                             (use == TextUse::DosLine && (*code == 13 || *code == 26));
        if (refused) {
            diagnostics.error(file, line, refusal(cp, glyph, code.value_or(0), use));
            ok = false;
            continue;
        }
        out += static_cast<char>(*code);
    }
    return ok;
}

LineCursor::LineCursor(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
}

// A final LF opens no further line: after "a\n" the start equals the size and the next call
// returns false, while "\n\n" gives two empty lines.
bool LineCursor::next(std::string_view& line) {
    if (start_ >= text_.size()) return false;
    size_t end = text_.find('\n', start_);
    const bool ended = end != std::string_view::npos;
    if (!ended) end = text_.size();
    line = text_.substr(start_, end - start_);
    // Only a CR directly before an LF belongs to the line end; one at the end of a text without LF
    // stays in the line.
    if (ended && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    start_ = end + 1;
    ++number_;
    return true;
}

TextLines splitLines(std::string_view text) {
    TextLines result;
    LineCursor cursor(text);
    for (std::string_view line; cursor.next(line);) result.lines.emplace_back(line);
    // The last line had its end when the text (past a mark) ends in one.
    const std::string_view rest = text.substr(text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
    // An empty text counts as ended.
    result.finalLineEnd = rest.empty() || rest.back() == '\n';
    return result;
}

bool dosTextFile(std::string_view utf8, const std::string& file, Diagnostics& diagnostics,
                 std::string& out) {
    const TextLines text = splitLines(utf8);
    // An error does not stop the loop, so one run reports the bad characters of all lines.
    bool ok = true;
    out.clear();
    for (size_t i = 0; i < text.lines.size(); ++i) {
        std::string line;
        if (!toCp437(text.lines[i], TextUse::DosLine, file, static_cast<int>(i + 1), diagnostics,
                     line)) {
            ok = false;
        }
        out += line;
        // A line with another after it must have had its end; only the last one depends on
        // finalLineEnd.
        if (i + 1 < text.lines.size() || text.finalLineEnd) out += "\r\n";
    }
    if (!ok) out.clear();
    return ok;
}

std::vector<std::string> readTextLines(std::string_view bytes) {
    // Cut before splitting, so nothing after the mark becomes a line. Bytes of a multi-byte UTF-8
    // character are 0x80 or above, so the search cannot hit the middle of one. The lines come back
    // as bytes, unconverted.
    const size_t mark = bytes.find('\x1A');
    if (mark != std::string_view::npos) bytes = bytes.substr(0, mark);
    return splitLines(bytes).lines;
}

std::string readWholeFile(const std::string& path) {
    // A FIFO or a device among the sources would hang the read.
    return readOpenedFile(proctor::openRegularFileAnywhere(path), path, SIZE_MAX);
}

}  // namespace itembank
