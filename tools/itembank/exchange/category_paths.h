// SPDX-License-Identifier: MIT
#pragma once
// Category trees ("$course$/top/Algebra/Basics") as the flat topics of a
// test: each topic keeps the shortest tail of its path that tells it from
// the others ("Algebra/Basics", "Geometry/Basics"), and a tree with more
// categories than a test holds is folded into its parents.

#include <cstddef>
#include <string>
#include <vector>

namespace itembank {

struct TopicNames {
    std::vector<std::string> names;  // one for each path given, in order; empty for an empty path
    int foldedToLevel = 0;           // the level the tree was folded to; 0: not folded
    size_t categories = 0;           // distinct categories before folding
    size_t topics = 0;               // distinct topics made
};

// `level` 0: fold only when there are more than `most` categories, to the
// deepest level that has at most `most`; otherwise fold every category
// below that level into its parent there. Levels are counted below the
// categories that every path shares.
TopicNames topicNamesOfPaths(const std::vector<std::string>& paths, size_t most, int level);

}  // namespace itembank
