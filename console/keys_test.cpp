// SPDX-License-Identifier: MIT
#include "console/keys.h"

#include <gtest/gtest.h>

#include "console/key_script.h"

namespace proctor {
namespace {

// What a script token makes pollKey return: an F-key token gives the
// key's own code when its string is empty.
Key keyOf(const ScriptToken& token) {
    return token.kind == ScriptToken::Kind::FunctionKey ? Key::functionKey(token.functionKey)
                                                        : token.key;
}

// Every key a backend can deliver (all characters and all extended codes,
// which holds all the decoder knows) is written so that a key script reads
// it back as the same key.
TEST(KeysTest, EveryKeyReadsBackFromItsDescription) {
    for (int code = 0; code < 256; ++code) {
        for (const Key key : {Key::character(static_cast<char>(code)), Key::extended(code)}) {
            const std::string text = keys::describe(key);
            try {
                const std::vector<ScriptToken> tokens = parseKeyScript(text, "k");
                ASSERT_EQ(tokens.size(), 1u) << text;
                EXPECT_EQ(keyOf(tokens[0]), key) << text;
            } catch (const KeyScriptError& e) {
                ADD_FAILURE() << text << ": " << e.what();
            }
        }
    }
}

TEST(KeysTest, NamesAndTheirBytes) {
    const std::pair<Key, const char*> cases[] = {
        {keys::kPageUp, "<PageUp>"},   {keys::kInsert, "<Insert>"},
        {keys::kDelete, "<Delete>"},   {Key::functionKey(10), "<F10>"},
        {Key::character('<'), "<lt>"}, {Key::character('\xc8'), "<chr 200>"},
        {Key::extended(3), "<ext 3>"}, {Key{}, "<none>"},
        {Key::character('a'), "a"},
    };
    for (const auto& [key, name] : cases) EXPECT_EQ(keys::describe(key), name);
    EXPECT_EQ(keys::kUp.chars(), std::string("\0H", 2));
    EXPECT_EQ(Key::character('a').chars(), "a");
    EXPECT_EQ(Key{}.chars(), "");
    EXPECT_NE(Key::character('H'), keys::kUp) << "the scan code is not the character";
}

}  // namespace
}  // namespace proctor
