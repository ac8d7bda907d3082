// SPDX-License-Identifier: MIT
// The key table and the decoder that splits terminal input into keys.
#include "console/terminal/key_decoder.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/keys.h"

namespace proctor {

namespace {

RawKey chars(Key key) {
    return RawKey{key, 0};
}
RawKey function(int n) {
    return RawKey{{}, n};
}

std::vector<KeySequence> makeBuiltin() {
    std::vector<KeySequence> t;
    auto add = [&t](std::string bytes, RawKey key) { t.push_back({"\x1b" + bytes, key}); };
    // Arrows: normal and application cursor mode.
    const std::pair<char, Key> arrows[] = {
        {'A', keys::kUp}, {'B', keys::kDown}, {'C', keys::kRight}, {'D', keys::kLeft}};
    for (auto [final, key] : arrows) {
        add(std::string("[") + final, chars(key));
        add(std::string("O") + final, chars(key));
    }
    // Home and End: xterm, application mode, VT220 and rxvt.
    for (const char* s : {"[H", "OH", "[1~", "[7~"}) add(s, chars(keys::kHome));
    for (const char* s : {"[F", "OF", "[4~", "[8~"}) add(s, chars(keys::kEnd));
    add("[2~", chars(keys::kInsert));
    add("[3~", chars(keys::kDelete));
    add("[5~", chars(keys::kPageUp));
    add("[6~", chars(keys::kPageDown));
    // F1-F4: xterm (SS3), VT220 and the Linux console.
    for (int n = 1; n <= 4; ++n) {
        add(std::string("O") + char('P' + n - 1), function(n));
        add("[" + std::to_string(10 + n) + "~", function(n));
        add(std::string("[[") + char('A' + n - 1), function(n));
    }
    add("[[E", function(5));  // the Linux console's F5
    const int vtCodes[] = {15, 17, 18, 19, 20, 21};
    for (int n = 5; n <= 10; ++n) add("[" + std::to_string(vtCodes[n - 5]) + "~", function(n));
    return t;
}

bool isFinal(unsigned char c) {
    return c >= 0x40 && c <= 0x7E;
}
bool isParameterOrIntermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x3F;
}

}  // namespace

const std::vector<KeySequence>& builtinKeySequences() {
    static const std::vector<KeySequence> table = makeBuiltin();
    return table;
}

RawKey unrecognisedKey() {
    return chars(Key::extended(0));
}

KeyDecoder::KeyDecoder(const std::vector<KeySequence>& extra) {
    addKeys(extra);
}

const KeySequence* KeyDecoder::find(std::string_view bytes) const {
    // The built-in sequences first, then the added ones: no copy of the
    // built-in table for each decoder.
    for (const std::vector<KeySequence>* table : {&builtinKeySequences(), &added_}) {
        for (const KeySequence& s : *table) {
            if (s.bytes == bytes) return &s;
        }
    }
    return nullptr;
}

void KeyDecoder::addKeys(const std::vector<KeySequence>& extra) {
    for (const KeySequence& s : extra) {
        if (s.bytes.size() < 2 || s.bytes[0] != '\x1b') continue;
        if (find(s.bytes) == nullptr) added_.push_back(s);
    }
}

void KeyDecoder::feed(std::string_view bytes, double now) {
    if (bytes.empty()) return;
    buffer_.append(bytes);
    lastFeed_ = now;
}

size_t KeyDecoder::escapeLength() const {
    const std::string& b = buffer_;
    if (b.size() < 2) return 0;
    const unsigned char second = b[1];
    if (second == 0x1b) return 1;  // Esc pressed twice
    if (second == '[' && b.size() >= 3 && b[2] == '[') return b.size() >= 4 ? 4 : 0;
    if (second == '[' || second == 'O') {
        for (size_t i = 2; i < b.size(); ++i) {
            const unsigned char c = b[i];
            if (isFinal(c)) return i + 1;
            // A control byte cannot be inside a sequence: what came before
            // it is a broken one.
            if (!isParameterOrIntermediate(c)) return i;
        }
        return 0;
    }
    // Esc and a key that came in one read (a laggy line, or Alt and the key,
    // which the package does not use): each is a key of its own.
    return 1;
}

size_t KeyDecoder::utf8Length() const {
    const unsigned char lead = buffer_[0];
    size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (want == 1) return 1;  // a stray continuation byte
    for (size_t i = 1; i < want; ++i) {
        if (i >= buffer_.size()) return 0;
        if ((static_cast<unsigned char>(buffer_[i]) & 0xC0) != 0x80) return i;
    }
    return want;
}

RawKey KeyDecoder::escapeKey(std::string_view sequence) const {
    if (sequence.size() == 1) return chars(keys::kEsc);
    const KeySequence* known = find(sequence);
    return known ? known->key : unrecognisedKey();
}

std::optional<RawKey> KeyDecoder::next(double now) {
    if (buffer_.empty()) return std::nullopt;
    const bool waitedLongEnough = now >= lastFeed_ + kEscDelay;  // as decisionTime() says
    const unsigned char first = buffer_[0];

    if (first == 0x1b) {
        size_t length = escapeLength();
        if (length == 0) {
            if (!waitedLongEnough) return std::nullopt;
            length = buffer_.size();  // take what came as one key
        }
        RawKey key = escapeKey(std::string_view(buffer_).substr(0, length));
        buffer_.erase(0, length);
        return key;
    }

    if (first >= 0x80) {
        size_t length = utf8Length();
        if (length == 0) {
            if (!waitedLongEnough) return std::nullopt;
            length = buffer_.size();
        }
        size_t taken = 0;
        const char32_t point = decodeUtf8One(std::string_view(buffer_).substr(0, length), &taken);
        std::optional<uint8_t> code;
        if (taken == length) code = utf8CharToCp437(point);
        // Typed glyphs of the control codes stay unrecognised.
        if (code && *code < 128) code.reset();
        buffer_.erase(0, length);
        if (!code) return unrecognisedKey();
        return chars(Key::character(static_cast<char>(*code)));
    }

    buffer_.erase(0, 1);
    switch (first) {
        case 0:
            return chars(Key::extended(3));  // Ctrl-@ as the PC gives it
        case 8:
        case 127:
            return chars(keys::kBackspace);
        default:
            return chars(Key::character(static_cast<char>(first)));
    }
}

bool KeyDecoder::incomplete() const {
    if (buffer_.empty()) return false;
    const unsigned char first = buffer_[0];
    return (first == 0x1b && escapeLength() == 0) || (first >= 0x80 && utf8Length() == 0);
}

std::optional<double> KeyDecoder::decisionTime() const {
    if (!incomplete()) return std::nullopt;
    return lastFeed_ + kEscDelay;
}

}  // namespace proctor
