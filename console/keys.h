#pragma once
// Keys as the programs see them: what pollKey returns. An ordinary key is
// one character; an extended key is character 0 followed by its scan code.

#include <string>

namespace proctor::keys {

inline std::string extended(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline const std::string kSpace = " ";
inline const std::string kUp = extended(72);
inline const std::string kDown = extended(80);
inline const std::string kLeft = extended(75);
inline const std::string kRight = extended(77);
inline const std::string kHome = extended(71);
inline const std::string kEnd = extended(79);
inline const std::string kPageUp = extended(73);
inline const std::string kPageDown = extended(81);
inline const std::string kInsert = extended(82);
inline const std::string kDelete = extended(83);
// F1-F10 are scan codes 59-68; they reach a program as their strings.
inline std::string functionKeyCode(int n) {
    return extended(58 + n);
}

// A readable name for messages and tests: "<Up>", "<Enter>", "a".
std::string describe(const std::string& key);

}  // namespace proctor::keys
