// SPDX-License-Identifier: MIT
#include "tools/itembank/source/text_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace itembank {
namespace {

// Ids are handed out in order and stay the same as the table grows many
// times over; texts that differ only past eight bytes, or in length, are
// told apart.
TEST(TextIds, AnIdStaysItsTextsThroughGrowth) {
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i) texts.push_back("candidate " + std::to_string(i));
    texts.push_back("ab");
    texts.push_back("ab ");
    texts.push_back("abcdefgh1");
    texts.push_back("abcdefgh2");
    TextIds ids;
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(ids.idOf(texts[i]), i) << texts[i];
    ASSERT_EQ(ids.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(ids.idOf(std::string(texts[i])), i) << texts[i];
        EXPECT_EQ(ids.text(static_cast<uint32_t>(i)), texts[i]);
    }
    EXPECT_EQ(ids.size(), texts.size());
}

}  // namespace
}  // namespace itembank
