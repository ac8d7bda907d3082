// SPDX-License-Identifier: MIT
#include "tools/itembank/source/item_readability.h"

#include <gtest/gtest.h>

namespace itembank {
namespace {

using Lines = std::vector<std::string>;

TEST(ItemReadability, ItemsNoOneCanReadAreSkippedWithTheirReason) {
    const struct {
        const char* name;
        Lines stem;
        Lines choices;
        const char* reason;  // nullptr: kept
    } kCases[] = {
        {"plain", {"What is 2 + 2?"}, {"3", "4"}, nullptr},
        {"a stem of question marks",
         {"??? ?? ?????", "?"},
         {"3", "4"},
         "the stem has nothing the screen can show (it reads \"??? ?? ????? ?\")"},
        {"a stem in a script the screen lacks", {"\u05DE\u05D4?"}, {"a", "b"}, "the stem has"},
        {"a stem that is only a bare image", {"[image: ]"}, {"a", "b"}, "the stem has"},
        {"every choice a bare image",
         {"Which is a square?"},
         {"[image: ]", "[image: ]", "[image: ]", "[image: ]"},
         "no choice has anything the screen can show (choice A reads \"[image: ]\")"},
        {"images with their text", {"Which?"}, {"[image: a square]", "[image: ]"}, nullptr},
        {"a question of signs", {"2 + 2 = ?"}, {"4", "\u2260 4"}, nullptr},
        {"accented letters", {"\u00BFQu\u00E9?"}, {"s\u00ED", "no"}, nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ImportLog log;
        ImportedItem item;
        item.origin = "q.gift:3";
        item.stem = c.stem;
        item.choices = c.choices;
        log.items.push_back(item);
        skipUnreadableItems(log);
        if (c.reason == nullptr) {
            EXPECT_EQ(log.items.size(), 1u);
            EXPECT_TRUE(log.skips.empty()) << log.skips[0];
            continue;
        }
        EXPECT_TRUE(log.items.empty());
        ASSERT_EQ(log.skips.size(), 1u);
        EXPECT_EQ(log.skips[0].rfind(std::string("q.gift:3: skipped: ") + c.reason, 0), 0u)
            << log.skips[0];
    }
}

}  // namespace
}  // namespace itembank
