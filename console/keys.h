// SPDX-License-Identifier: MIT
#pragma once
// Keys as the programs see them: what pollKey returns. A key is none, an
// ordinary character (its code page 437 code) or an extended key, which
// the PC gave as character 0 followed by its scan code.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace proctor {

class Key {
  public:
    // No key.
    constexpr Key() = default;
    static constexpr Key character(char c) { return Key(Kind::Character, static_cast<uint8_t>(c)); }
    static constexpr Key extended(int scanCode) {
        return Key(Kind::Extended, static_cast<uint8_t>(scanCode));
    }
    // F1-F10 are scan codes 59-68: what a function key gives when its
    // string is empty.
    static constexpr Key functionKey(int n) { return extended(58 + n); }

    constexpr bool empty() const { return kind_ == Kind::None; }
    constexpr bool isExtended() const { return kind_ == Kind::Extended; }
    // The character's code, or the extended key's scan code.
    constexpr uint8_t code() const { return code_; }
    // The bytes the PC gave: "", one character, or "\0" and the scan code.
    std::string chars() const;

    friend constexpr bool operator==(Key, Key) = default;
    // An ordinary character: key == 'U'.
    friend constexpr bool operator==(Key key, char c) { return key == character(c); }

  private:
    enum class Kind : uint8_t { None, Character, Extended };
    constexpr Key(Kind kind, uint8_t code) : kind_(kind), code_(code) {}
    Kind kind_ = Kind::None;
    uint8_t code_ = 0;
};

namespace keys {

inline constexpr Key kEnter = Key::character('\r');
inline constexpr Key kEsc = Key::character('\x1b');
inline constexpr Key kBackspace = Key::character('\b');
inline constexpr Key kTab = Key::character('\t');
inline constexpr Key kSpace = Key::character(' ');
inline constexpr Key kUp = Key::extended(72);
inline constexpr Key kDown = Key::extended(80);
inline constexpr Key kLeft = Key::extended(75);
inline constexpr Key kRight = Key::extended(77);
inline constexpr Key kHome = Key::extended(71);
inline constexpr Key kEnd = Key::extended(79);
inline constexpr Key kPageUp = Key::extended(73);
inline constexpr Key kPageDown = Key::extended(81);
inline constexpr Key kInsert = Key::extended(82);
inline constexpr Key kDelete = Key::extended(83);

// The key in key-script form, which the key-script parser reads back:
// "<Up>", "<Enter>", "a", "<chr 200>", "<ext 3>"; "<none>" for no key.
// F1-F10's codes are "<F1>" to "<F10>", the token that gives them when
// their strings are empty.
std::string describe(Key key);

// The one table of key names, written between < and > in key scripts and
// by describe: "Up", "lt", "PageUp".
struct KeyName {
    std::string_view name;
    Key key;
};
std::span<const KeyName> keyNames();
std::optional<Key> keyNamed(std::string_view name);

}  // namespace keys

// keys::describe(key), for test messages.
std::ostream& operator<<(std::ostream& out, Key key);

}  // namespace proctor
