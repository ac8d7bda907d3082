// SPDX-License-Identifier: MIT
#include "console/printable_text.h"

#include <cstdint>
#include <cstdio>

namespace proctor {

namespace {

// Rewrites text so that a terminal or an HTML page shows it as text. printableText walks the
// bytes, letting utf8Sequence measure and decode the next character, and either copies it or sends
// its bytes to appendEscape. PrintableLines gathers what is written in line_ and runs
// printableText over it once the line end arrives; its destructor passes on a last line without
// one. htmlEscaped works on its own and leaves control characters alone.
void appendEscape(std::string& out, uint8_t byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    out += text;
}

// The length of the valid UTF-8 sequence at the start of `s` and the code
// point it stands for; 0 when it is not one (overlong forms, surrogates and
// code points past U+10FFFF included).
size_t utf8Sequence(std::string_view s, uint32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    // Reads s[0], so s must not be empty; the loop in printableText sees to that.
    const uint8_t lead = byte(0);
    size_t length = 0;
    // The smallest code point that needs this length; a lower result is an overlong form.
    uint32_t least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: C3 A9 starts as 3, then (3 << 6) | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < least || codePoint > 0x10FFFF) return 0;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    return length;
}

bool isControl(uint32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::string printableText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        uint32_t codePoint = 0;
        const size_t length = utf8Sequence(bytes, codePoint);
        if (length == 0) {
            appendEscape(out, static_cast<uint8_t>(bytes[0]));
            // Only one byte is given up, so the next is judged afresh: after a cut-off E2, an ESC
            // is still seen as a control.
            bytes.remove_prefix(1);
            continue;
        }
        if (isControl(codePoint)) {
            // Escapes the bytes, not the code point: U+009B comes out as \xc2\x9b.
            for (size_t i = 0; i < length; ++i) appendEscape(out, static_cast<uint8_t>(bytes[i]));
        } else {
            out.append(bytes.substr(0, length));
        }
        bytes.remove_prefix(length);
    }
    return out;
}

PrintableLines::~PrintableLines() {
    if (!line_.empty()) out_ << printableText(line_);
    out_.flush();
}

std::streamsize PrintableLines::xsputn(const char* text, std::streamsize count) {
    std::string_view rest(text, static_cast<size_t>(count));
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        line_.append(rest.substr(0, end));
        out_ << printableText(line_) << '\n';
        line_.clear();
        rest.remove_prefix(end + 1);
    }
    // The unfinished rest waits here; flushing the stream does not send it on, as sync is not
    // overridden.
    line_.append(rest);
    return count;
}

PrintableLines::int_type PrintableLines::overflow(int_type c) {
    // With eof there is no character to store; not_eof reports success, where returning eof would
    // mean failure.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (traits_type::to_char_type(c) == '\n') {
        out_ << printableText(line_) << '\n';
        line_.clear();
    } else {
        line_ += traits_type::to_char_type(c);
    }
    return c;
}

std::string htmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Looks at each input character once, so the & of a reference just added is not escaped again.
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace proctor
