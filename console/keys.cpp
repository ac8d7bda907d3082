// SPDX-License-Identifier: MIT
#include "console/keys.h"

#include <array>
#include <ostream>

namespace proctor {

// Turns keys into the bytes a program reads and into key-script text, and finds keys by name. One
// table of names serves both directions: keyNamed searches it by name, describe by key. The stream
// operator prints what describe returns, so test messages and scripts spell a key alike.
std::string Key::chars() const {
    switch (kind_) {
        case Kind::None:
            return {};
        case Kind::Character:
            return std::string(1, static_cast<char>(code_));
        case Kind::Extended:
            break;
    }
    // Built from a list of two characters, so the leading NUL counts: kUp gives two bytes, 0 and
    // 72.
    return std::string{'\0', static_cast<char>(code_)};
}

namespace keys {

namespace {

constexpr std::array<KeyName, 17> kNames = {{
    {"Enter", kEnter},
    {"Esc", kEsc},
    {"Space", kSpace},
    {"Backspace", kBackspace},
    {"Tab", kTab},
    {"Up", kUp},
    {"Down", kDown},
    {"Left", kLeft},
    {"Right", kRight},
    {"Home", kHome},
    {"End", kEnd},
    {"PageUp", kPageUp},
    {"PageDown", kPageDown},
    {"Insert", kInsert},
    {"Delete", kDelete},
    {"lt", Key::character('<')},
    {"hash", Key::character('#')},
}};

}  // namespace

std::span<const KeyName> keyNames() {
    return kNames;
}

std::optional<Key> keyNamed(std::string_view name) {
    for (const KeyName& entry : kNames) {
        if (entry.name == name) return entry.key;
    }
    return std::nullopt;
}

std::string describe(Key key) {
    if (key.empty()) return "<none>";
    // The table goes first: '<' (0x3c) and '#' (0x23) lie in the bare range below and would come
    // out unnamed.
    for (const KeyName& entry : kNames) {
        if (entry.key == key) return "<" + std::string(entry.name) + ">";
    }
    const int code = key.code();
    if (key.isExtended()) {
        // 59 - 58 = 1, so code 59 is <F1> and 68 is <F10>.
        if (code >= 59 && code <= 68) return "<F" + std::to_string(code - 58) + ">";
        return "<ext " + std::to_string(code) + ">";
    }
    // What a key script takes as a bare character.
    if (code < 0x21 || code > 0x7e) return "<chr " + std::to_string(code) + ">";
    return key.chars();
}

}  // namespace keys

std::ostream& operator<<(std::ostream& out, Key key) {
    return out << keys::describe(key);
}

}  // namespace proctor
