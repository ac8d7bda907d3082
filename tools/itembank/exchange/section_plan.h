// SPDX-License-Identifier: MIT
#pragma once
// How imported items are grouped into sections, and what a bank too large
// for one test becomes: items drawn from each section, or several tests.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

// The most sections a test holds.
inline constexpr int kMostSections = 10;

struct ItemGroup {
    std::string title;
    std::vector<size_t> items;  // indexes into log.items, in the bank's order
};

// The items by the section they came in (or by category), in order of
// first use.
std::vector<ItemGroup> groupItems(const ImportLog& log, bool byCategory);

// Each group cut into sections of at most `perSection` items.
std::vector<ItemGroup> cutIntoSections(const std::vector<ItemGroup>& groups, int perSection);

// `count` items of each group (all of a smaller one), shared among its
// categories in proportion to their sizes, chosen at random from `seed`:
// the same seed draws the same items. The indexes in the bank's order.
std::vector<size_t> drawItems(const ImportLog& log, const std::vector<ItemGroup>& groups, int count,
                              uint32_t seed);

// Sections laid out as tests of at most kMostSections each.
std::vector<std::vector<ItemGroup>> splitIntoTests(const std::vector<ItemGroup>& sections);

}  // namespace itembank
