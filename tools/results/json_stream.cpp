// SPDX-License-Identifier: MIT
#include "tools/results/json_stream.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace results {

namespace {

// Printable ASCII but for the two the library escapes: as it stands.
bool plainText(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') return false;
    }
    return true;
}

}  // namespace

void JsonStream::newLine(size_t levels) {
    out_.put('\n');
    for (size_t i = 0; i < levels; ++i) out_.write("  ", 2);
}

void JsonStream::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (open_.empty()) return;
    Open& open = open_.back();
    if (!open.empty) out_.put(',');
    open.empty = false;
    newLine(static_cast<size_t>(depth_) + open_.size());
}

void JsonStream::key(std::string_view name) {
    Open& open = open_.back();
    if (!open.empty) out_.put(',');
    open.empty = false;
    newLine(static_cast<size_t>(depth_) + open_.size());
    writeString(name);
    out_.write(": ", 2);
    afterKey_ = true;
}

void JsonStream::beginObject() {
    beforeValue();
    out_.put('{');
    open_.push_back({false, true});
}

void JsonStream::beginArray() {
    beforeValue();
    out_.put('[');
    open_.push_back({true, true});
}

void JsonStream::endObject() {
    const bool empty = open_.back().empty;
    open_.pop_back();
    if (!empty) newLine(static_cast<size_t>(depth_) + open_.size());
    out_.put('}');
}

void JsonStream::endArray() {
    const bool empty = open_.back().empty;
    open_.pop_back();
    if (!empty) newLine(static_cast<size_t>(depth_) + open_.size());
    out_.put(']');
}

void JsonStream::value(int number) {
    beforeValue();
    char text[16];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, number);
    (void)ec;
    out_.write(text, end - text);
}

void JsonStream::value(std::string_view text) {
    beforeValue();
    writeString(text);
}

void JsonStream::writeString(std::string_view text) {
    if (plainText(text)) {
        out_.put('"');
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        out_.put('"');
        return;
    }
    // Escapes, and bytes that are not UTF-8 after all (U+FFFD for them
    // rather than an exception half-way through), as the library writes them.
    out_ << nlohmann::json(std::string(text))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonStream::value(bool truth) {
    beforeValue();
    out_ << (truth ? "true" : "false");
}

void JsonStream::null() {
    beforeValue();
    out_ << "null";
}

}  // namespace results
