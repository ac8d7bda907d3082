// SPDX-License-Identifier: MIT
#pragma once
// The key scripts of the headless console: tokens separated by white
// space, "#" to the end of the line a comment.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace proctor {

// The longest <wait> a script may ask for: a day. Longer ones are typing
// mistakes, and virtual time that large loses the precision of its ticks.
inline constexpr double kMaxWaitSeconds = 24 * 60 * 60;

struct ScriptToken {
    enum class Kind { Key, FunctionKey, Wait };
    Kind kind = Kind::Key;
    Key key;                 // Key: what pollKey returns
    int functionKey = 0;     // FunctionKey: 1-10
    double waitSeconds = 0;  // Wait
    std::string text;        // the token as written, for transcripts
    int line = 0;
};

// "keys.txt:3: unknown token <Foo>"
class KeyScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::vector<ScriptToken> parseKeyScript(std::string_view script, std::string_view fileName);

}  // namespace proctor
