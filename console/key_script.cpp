// SPDX-License-Identifier: MIT
#include "console/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace proctor {

namespace {

// Turns the text of a key script into tokens, or throws a KeyScriptError that names the file and
// line of the first mistake. A Parser moves one position through the text: white space and
// comments are skipped up to the next token, next cuts that token out, and interpret decides what
// a token in angle brackets means. The helpers before it parse numbers, which count only when the
// whole text is used up (12x is no number), and find the suggestion for a name in the wrong case.
bool parseWhole(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// from_chars reads inf and nan as numbers, so both are refused here: nan fails value >= 0 and inf
// fails isfinite. A finite but huge value such as 1e17 passes and is stopped by interpret's limit
// of a day.
bool parseSeconds(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // An endless wait would keep a waiting program polling for ever.
    return ec == std::errc() && ptr == end && value >= 0 && std::isfinite(value);
}

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The token meant when only the case of its name is wrong ("<enter>"),
// or "" when there is none.
std::string sameNameOtherCase(std::string_view inner) {
    for (const keys::KeyName& entry : keys::keyNames()) {
        if (sameLetters(inner, entry.name)) return "<" + std::string(entry.name) + ">";
    }
    if (inner.size() >= 2 && (inner[0] == 'f' || inner[0] == 'F')) {
        int n = 0;
        if (parseWhole(inner.substr(1), n) && n >= 1 && n <= 10)
            return "<F" + std::to_string(n) + ">";
    }
    const size_t space = inner.find(' ');
    const std::string_view word = inner.substr(0, space);
    for (const char* known : {"ext", "chr", "wait"}) {
        if (space != std::string_view::npos && sameLetters(word, known)) {
            return "<" + std::string(known) + std::string(inner.substr(space)) + ">";
        }
    }
    return {};
}

// Holds views of the script and the file name, not copies, so both texts must outlive it.
class Parser {
  public:
    Parser(std::string_view script, std::string_view fileName) : s_(script), file_(fileName) {}

    std::vector<ScriptToken> run() {
        std::vector<ScriptToken> tokens;
        while (skipSpaceAndComments()) tokens.push_back(next());
        return tokens;
    }

  private:
    // Stops on the first character of a token, or returns false at the end of the script. A
    // comment is skipped up to its newline but not past it, so that the next pass counts the line.
    bool skipSpaceAndComments() {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '#') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else {
                return true;
            }
        }
        return false;
    }

    [[noreturn]] void fail(const std::string& message) const {
        throw KeyScriptError(std::string(file_) + ":" + std::to_string(line_) + ": " + message);
    }

    // Expects pos_ on a character that is neither white space nor #. No path takes a newline into
    // a token, so line_ still is the token's line when fail reports it.
    ScriptToken next() {
        ScriptToken token;
        token.line = line_;
        if (s_[pos_] != '<') {
            // A bare token is one character: "Enter" is a mistake for
            // <Enter>, not five keys.
            const size_t end = std::min(s_.find_first_of(" \t\r\n", pos_), s_.size());
            token.text = std::string(s_.substr(pos_, end - pos_));
            if (token.text.size() != 1) {
                fail("unknown token " + token.text + " (a key is one character or a <name>)");
            }
            const auto code = static_cast<unsigned char>(token.text[0]);
            if (code < 0x21 || code > 0x7e) {
                fail("character " + std::to_string(code) + " is not printable (write <chr " +
                     std::to_string(code) + ">)");
            }
            token.key = Key::character(token.text[0]);
            ++pos_;
            return token;
        }
        // The > must come before the end of the line; otherwise an unclosed <Enter would run on to
        // a later token's > and the newlines between would go uncounted.
        const size_t close = s_.find('>', pos_);
        const size_t lineEnd = s_.find('\n', pos_);
        if (close == std::string_view::npos ||
            (lineEnd != std::string_view::npos && close > lineEnd)) {
            fail("unclosed token " + std::string(s_.substr(pos_, lineEnd - pos_)) +
                 " (write <lt> for a plain <)");
        }
        token.text = std::string(s_.substr(pos_, close - pos_ + 1));
        const std::string_view inner = s_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        interpret(inner, token);
        return token;
    }

    void interpret(std::string_view inner, ScriptToken& token) const {
        if (const std::optional<Key> key = keys::keyNamed(inner)) {
            token.key = *key;
            return;
        }
        int n = 0;
        // <F11> holds a whole number out of range and gets its own message; <Fx> holds no number
        // and falls through to the unknown token.
        if (inner.size() >= 2 && inner[0] == 'F' && parseWhole(inner.substr(1), n)) {
            if (n < 1 || n > 10) fail("no such function key " + token.text);
            token.kind = ScriptToken::Kind::FunctionKey;
            token.functionKey = n;
            return;
        }
        const size_t space = inner.find(' ');
        const std::string_view word = inner.substr(0, space);
        const std::string_view arg = space == std::string_view::npos ? "" : inner.substr(space + 1);
        if (word == "ext" || word == "chr") {
            // Checked before the conversion to one byte, where 300 would turn into 44.
            if (!parseWhole(arg, n) || n < 0 || n > 255)
                fail("expected a number 0-255 in " + token.text);
            token.key = word == "ext" ? Key::extended(n) : Key::character(static_cast<char>(n));
            return;
        }
        if (word == "wait") {
            if (!parseSeconds(arg, token.waitSeconds)) fail("expected seconds in " + token.text);
            if (token.waitSeconds > kMaxWaitSeconds)
                fail("a wait of more than a day (86400 seconds) in " + token.text);
            token.kind = ScriptToken::Kind::Wait;
            return;
        }
        const std::string meant = sameNameOtherCase(inner);
        if (!meant.empty() && meant != token.text) {
            fail("unknown token " + token.text + " (did you mean " + meant + "?)");
        }
        fail("unknown token " + token.text);
    }

    std::string_view s_;
    std::string_view file_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

// All tokens or none: the first mistake throws, and the tokens read before it are lost. fileName
// is used only in messages.
std::vector<ScriptToken> parseKeyScript(std::string_view script, std::string_view fileName) {
    return Parser(script, fileName).run();
}

}  // namespace proctor
