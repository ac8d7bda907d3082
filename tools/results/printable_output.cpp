// SPDX-License-Identifier: MIT
#include "tools/results/printable_output.h"

#include <string_view>

#include "console/printable_text.h"

namespace results {

namespace {

// Bytes that printableText passes on unchanged whatever stands around them.
bool plainAscii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) return false;
    }
    return true;
}

}  // namespace

PrintableOutput::PrintableOutput(std::ostream& out) : out_(out) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

PrintableOutput::~PrintableOutput() {
    passLines();
    line_.append(pbase(), static_cast<size_t>(pptr() - pbase()));
    if (!line_.empty()) out_ << proctor::printableText(line_);
    out_.flush();
}

void PrintableOutput::passLines() {
    std::string_view held(pbase(), static_cast<size_t>(pptr() - pbase()));
    const size_t lastEnd = held.rfind('\n');
    if (lastEnd == std::string_view::npos) return;
    std::string_view lines = held.substr(0, lastEnd + 1);
    // A run of plain lines goes on in one write; any other line alone,
    // through printableText.
    size_t plainFrom = 0;
    const auto passPlain = [&](size_t upTo) {
        if (upTo > plainFrom)
            out_.write(lines.data() + plainFrom, static_cast<std::streamsize>(upTo - plainFrom));
    };
    for (size_t start = 0; start < lines.size();) {
        const size_t end = lines.find('\n', start);
        const std::string_view line = lines.substr(start, end - start);
        if (!line_.empty() || !plainAscii(line)) {
            passPlain(start);
            line_.append(line);
            out_ << proctor::printableText(line_) << '\n';
            line_.clear();
            plainFrom = end + 1;
        }
        start = end + 1;
    }
    passPlain(lines.size());
    // The start of the next line waits at the front of the buffer.
    const std::string_view rest = held.substr(lastEnd + 1);
    std::char_traits<char>::move(buffer_, rest.data(), rest.size());
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(rest.size()));
}

PrintableOutput::int_type PrintableOutput::overflow(int_type c) {
    passLines();
    if (pptr() == epptr()) {
        // A line longer than the buffer: its start is carried on.
        line_.append(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(buffer_, buffer_ + sizeof buffer_);
    }
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int PrintableOutput::sync() {
    passLines();
    return 0;
}

}  // namespace results
