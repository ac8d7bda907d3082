// SPDX-License-Identifier: MIT
#include "common/info_code.h"

#include <gtest/gtest.h>

#include <string>

namespace proctor::info_code {
namespace {

// The kind goes by the whole code and the file by its last three digits,
// so a code of four digits can name a hint's file and still be a passage.
TEST(InfoCode, KindByWholeCodeFileByLastThreeDigits) {
    struct Case {
        int code;
        Kind kind;
        const char* file;
    };
    const Case cases[] = {
        {1, Kind::Passage, "FP.1"},      {199, Kind::Passage, "FP.199"},
        {200, Kind::Hint, "FP.200"},     {399, Kind::Hint, "FP.399"},
        {400, Kind::Table, "FP.400"},    {499, Kind::Table, "FP.499"},
        {500, Kind::Passage, "FP.500"},  {1201, Kind::Passage, "FP.201"},
        {1450, Kind::Passage, "FP.450"}, {2005, Kind::Passage, "FP.005"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kindOf(c.code), c.kind) << c.code;
        EXPECT_EQ(fileName(c.code), c.file) << c.code;
    }
}

TEST(InfoCode, KindNamesAreTheHeaderLabels) {
    EXPECT_STREQ(kindName(Kind::Passage), "Passage");
    EXPECT_STREQ(kindName(Kind::Hint), "Hint");
    EXPECT_STREQ(kindName(Kind::Table), "Graph/Table");
}

}  // namespace
}  // namespace proctor::info_code
