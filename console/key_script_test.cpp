// SPDX-License-Identifier: MIT
#include "console/key_script.h"

#include <gtest/gtest.h>

#include "console/keys.h"

namespace proctor {
namespace {

// Checks the parser on one script that holds each kind of token, then on a table of faulty scripts
// whose full error messages are compared, file name and line included. Each faulty script must
// throw, since the parser stops at the first mistake.
TEST(KeyScriptTest, EveryTokenKind) {
    const auto tokens = parseKeyScript(
        "a 1 <Enter> <Esc> <Space> <Backspace> <Tab> <Up> <Down> <Left> <Right> <Home> <End>\n"
        "<F1> <F10> <lt> <hash> <ext 71> <chr 200> <wait 2.5> # comment <Bogus>\n",
        "k.txt");
    const std::vector<Key> expected = {
        Key::character('a'), Key::character('1'), keys::kEnter, keys::kEsc,  keys::kSpace,
        keys::kBackspace,    keys::kTab,          keys::kUp,    keys::kDown, keys::kLeft,
        keys::kRight,        keys::kHome,         keys::kEnd};
    // The 13 keys of the first line and 7 tokens of the second. <Bogus> stands in a comment; read
    // as a token it would throw.
    ASSERT_EQ(tokens.size(), 20u);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(tokens[i].key, expected[i]) << i;
    EXPECT_EQ(tokens[13].kind, ScriptToken::Kind::FunctionKey);
    EXPECT_EQ(tokens[13].functionKey, 1);
    EXPECT_EQ(tokens[14].functionKey, 10);
    // These two need names because a plain < opens a token and a plain # starts a comment.
    EXPECT_EQ(tokens[15].key, '<');
    EXPECT_EQ(tokens[16].key, '#');
    EXPECT_EQ(tokens[17].key, keys::kHome);
    EXPECT_EQ(tokens[18].key, '\xc8');
    EXPECT_EQ(tokens[19].kind, ScriptToken::Kind::Wait);
    EXPECT_DOUBLE_EQ(tokens[19].waitSeconds, 2.5);
    EXPECT_EQ(tokens[19].line, 2);
    EXPECT_EQ(tokens[2].text, "<Enter>");
}

TEST(KeyScriptTest, ErrorsNameTheTokenAndItsLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\nb <Bogus>", "k.txt:2: unknown token <Bogus>"},
        {"<F11>", "k.txt:1: no such function key <F11>"},
        {"<ext 300>", "k.txt:1: expected a number 0-255 in <ext 300>"},
        {"<wait x>", "k.txt:1: expected seconds in <wait x>"},
        {"<wait inf>", "k.txt:1: expected seconds in <wait inf>"},
        {"a\n<wait 86400.5>",
         "k.txt:2: a wait of more than a day (86400 seconds) in <wait 86400.5>"},
        {"<wait 1e17>", "k.txt:1: a wait of more than a day (86400 seconds) in <wait 1e17>"},
        {"<enter>", "k.txt:1: unknown token <enter> (did you mean <Enter>?)"},
        {"<f3>", "k.txt:1: unknown token <f3> (did you mean <F3>?)"},
        {"<WAIT 2>", "k.txt:1: unknown token <WAIT 2> (did you mean <wait 2>?)"},
        {"\n\n<Enter", "k.txt:3: unclosed token <Enter (write <lt> for a plain <)"},
        {"a Enter", "k.txt:1: unknown token Enter (a key is one character or a <name>)"},
        {"ab", "k.txt:1: unknown token ab (a key is one character or a <name>)"},
        {"a \x01", "k.txt:1: character 1 is not printable (write <chr 1>)"},
        {"\xe9", "k.txt:1: character 233 is not printable (write <chr 233>)"},
    };
    for (auto [script, message] : cases) {
        try {
            parseKeyScript(script, "k.txt");
            // Reached only when nothing was thrown; without it a script wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << script;
        } catch (const KeyScriptError& e) {
            // One side is a std::string so that the texts are compared and not two pointers.
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    // The limit is checked with >, so 86400 itself passes while 86400.5 in the table is refused.
    EXPECT_NO_THROW(parseKeyScript("<wait 86400>", "k.txt")) << "a day is still allowed";
}

}  // namespace
}  // namespace proctor
