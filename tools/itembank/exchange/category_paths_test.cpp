// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/category_paths.h"

#include <gtest/gtest.h>

namespace itembank {
namespace {

using Lines = std::vector<std::string>;

// Each case runs with room for 45 categories and level 0, and all have far fewer, so nothing is
// folded and only the shortening of names is tested. Names come back one per path in input order,
// so a repeated path repeats its name and an empty path keeps its place with an empty name.
TEST(CategoryPaths, TopicsKeepTheShortestTailThatTellsThemApart) {
    const struct {
        const char* name;
        Lines paths;
        Lines names;
    } kCases[] = {
        {"same last part under two parents",
         {"$course$/top/Algebra/Basics", "$course$/top/Geometry/Basics",
          "$course$/top/Algebra/Basics"},
         {"Algebra/Basics", "Geometry/Basics", "Algebra/Basics"}},
        {"different last parts",
         {"top/Maths/Algebra", "top/Maths/Geometry"},
         {"Algebra", "Geometry"}},
        {"a clash two levels up",
         {"A/X/Y/Basics", "B/X/Y/Basics", "A/Other"},
         {"A/X/Y/Basics", "B/X/Y/Basics", "Other"}},
        {"a parent and its child", {"Maths", "Maths/Algebra", ""}, {"Maths", "Algebra", ""}},
        {"spaces and empty parts", {" top / Algebra /", "top//Algebra"}, {"Algebra", "Algebra"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const TopicNames topics = topicNamesOfPaths(c.paths, 45, 0);
        EXPECT_EQ(topics.names, c.names);
        EXPECT_EQ(topics.foldedToLevel, 0);
    }
}

TEST(CategoryPaths, MoreCategoriesThanATestHoldsAreFoldedIntoTheirParents) {
    // One category a question, as some exports have: 50 units in 5 parts.
    Lines paths;
    // Integer division puts ten units in each part: unit 10 gives 9 / 10 + 1 = 1, unit 11 gives 2
    // and unit 50 gives 5.
    for (int unit = 1; unit <= 50; ++unit) {
        paths.push_back("$course$/top/Course/Part " + std::to_string((unit - 1) / 10 + 1) +
                        "/Unit " + std::to_string(unit));
    }
    // All paths share "$course$/top/Course", so level 1 is the parts and level 2 the units. Fifty
    // units exceed 45, and level 1 is the deepest that fits.
    const TopicNames folded = topicNamesOfPaths(paths, 45, 0);
    EXPECT_EQ(folded.categories, 50u);
    EXPECT_EQ(folded.topics, 5u);
    EXPECT_EQ(folded.foldedToLevel, 1);
    EXPECT_EQ(folded.names[0], "Part 1");
    EXPECT_EQ(folded.names[49], "Part 5");
    // Chosen by hand: the level below keeps every unit.
    const TopicNames chosen = topicNamesOfPaths(paths, 45, 2);
    // Units already lie at level 2, so nothing is folded, although 50 is over the limit of 45.
    EXPECT_EQ(chosen.foldedToLevel, 0);
    EXPECT_EQ(chosen.topics, 50u);
    EXPECT_EQ(chosen.names[45], "Unit 46");
    EXPECT_EQ(topicNamesOfPaths(paths, 45, 1).names[0], "Part 1");
}

}  // namespace
}  // namespace itembank
