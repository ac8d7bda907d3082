// SPDX-License-Identifier: MIT
#include "tools/results/json_stream.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace results {

namespace {

// Printable ASCII but for the two the library escapes: as it stands.
bool plainText(std::string_view text) {
    // Empty text passes and is written as two quotes. Text with any character outside ASCII fails
    // and goes through the library.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e || c == '"' || c == '\\') return false;
    }
    return true;
}

}  // namespace

// Writes whatever is still held. Output smaller than one piece appears only here, so the output
// stream must outlive this object.
JsonStream::~JsonStream() {
    out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
}

void JsonStream::put(std::string_view text) {
    text_.append(text);
    passOnWhenLarge();
}

void JsonStream::passOnWhenLarge() {
    constexpr size_t kPiece = 1 << 16;
    // Passes text on in pieces of at least 65536 bytes, which bounds what is held to about that
    // plus the last addition.
    if (text_.size() >= kPiece) {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }
}

void JsonStream::newLine(size_t levels) {
    put('\n');
    text_.append(2 * levels, ' ');
    passOnWhenLarge();
}

// Each value, object and array starts here. After a key it follows on the same line, at the top
// level nothing is added, and in an array it gets a comma, unless it is the first, and a new line.
void JsonStream::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (open_.empty()) return;
    Open& open = open_.back();
    if (!open.empty) put(',');
    open.empty = false;
    newLine(static_cast<size_t>(depth_) + open_.size());
}

// Needs an open object, and one value must follow: the flag set at the end makes that value skip
// its own comma and line break.
void JsonStream::key(std::string_view name) {
    Open& open = open_.back();
    if (!open.empty) put(',');
    open.empty = false;
    newLine(static_cast<size_t>(depth_) + open_.size());
    writeString(name);
    put(": ");
    afterKey_ = true;
}

void JsonStream::beginObject() {
    beforeValue();
    put('{');
    // Pushed after beforeValue, so that the comma and indent belong to the parent. The second
    // field marks it as still empty.
    open_.push_back({false, true});
}

void JsonStream::beginArray() {
    beforeValue();
    put('[');
    open_.push_back({true, true});
}

void JsonStream::endObject() {
    const bool empty = open_.back().empty;
    // Popped first, so the closing brace lines up with the parent's level. An empty object stays
    // {}.
    open_.pop_back();
    if (!empty) newLine(static_cast<size_t>(depth_) + open_.size());
    put('}');
}

void JsonStream::endArray() {
    const bool empty = open_.back().empty;
    open_.pop_back();
    if (!empty) newLine(static_cast<size_t>(depth_) + open_.size());
    put(']');
}

void JsonStream::value(int number) {
    beforeValue();
    // The longest 32-bit value, -2147483648, takes 11 characters, so the conversion fits and its
    // error code can be ignored.
    char text[16];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, number);
    (void)ec;
    put(std::string_view(text, static_cast<size_t>(end - text)));
}

void JsonStream::value(std::string_view text) {
    beforeValue();
    writeString(text);
}

void JsonStream::writeString(std::string_view text) {
    if (plainText(text)) {
        put('"');
        text_.append(text);
        put('"');
        passOnWhenLarge();
        return;
    }
    const auto known = escaped_.find(text);
    if (known != escaped_.end()) {
        put(known->second);
        return;
    }
    // Escapes, and bytes that are not UTF-8 after all (U+FFFD for them
    // rather than an exception half-way through), as the library writes them.
    std::string written = nlohmann::json(std::string(text))
                              .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    put(written);
    // A few hundred kept at most: names a class repeats, not every stem.
    constexpr size_t kKept = 256;
    // Comes after the text is put out, since it is moved from here. Once 256 are kept none is
    // replaced, and further new texts are converted each time.
    if (escaped_.size() < kKept) escaped_.emplace(std::string(text), std::move(written));
}

void JsonStream::value(bool truth) {
    beforeValue();
    put(truth ? "true" : "false");
}

void JsonStream::null() {
    beforeValue();
    put("null");
}

}  // namespace results
