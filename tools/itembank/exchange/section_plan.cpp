// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/section_plan.h"

#include <algorithm>
#include <map>
#include <random>

#include "common/item_bank.h"

namespace itembank {

// `byName` holds each name's position in `groups`. emplace offers the next free position and
// changes nothing when the name is known, so items from sections x, y, x give x {0, 2} and y {1}.
std::vector<ItemGroup> groupItems(const ImportLog& log, bool byCategory) {
    std::vector<ItemGroup> groups;
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < log.items.size(); ++i) {
        const ImportedItem& item = log.items[i];
        const std::string name = byCategory ? item.category : item.section;
        auto [at, fresh] = byName.emplace(name, groups.size());
        if (fresh) groups.push_back({name, {}});
        groups[at->second].items.push_back(i);
    }
    return groups;
}

std::vector<ItemGroup> cutIntoSections(const std::vector<ItemGroup>& groups, int perSection) {
    std::vector<ItemGroup> sections;
    // The lower bound of 1 also keeps the loop below moving, as `per` is its step.
    const size_t per = static_cast<size_t>(std::clamp(perSection, 1, proctor::limits::kItems));
    for (const ItemGroup& group : groups) {
        // A group of 25 with `per` at 10 becomes parts of 10, 10 and 5, all under the group's
        // title. An empty group gives no section.
        for (size_t start = 0; start < group.items.size(); start += per) {
            ItemGroup part;
            part.title = group.title;
            part.items.assign(
                group.items.begin() + static_cast<long>(start),
                group.items.begin() + static_cast<long>(std::min(start + per, group.items.size())));
            sections.push_back(std::move(part));
        }
    }
    return sections;
}

namespace {

// How many of `count` each category gets: its share rounded down, then
// one more each for the largest remainders (the first met on a tie).
std::vector<size_t> shares(const std::vector<size_t>& sizes, size_t total, size_t count) {
    // `total` must be the sum of `sizes` and not zero. Sizes 5, 3, 2 with 4 to give: rounding down
    // yields 2, 1, 0 with remainders 0, 2, 8, and the one left over goes to the third, making 2,
    // 1, 1.
    std::vector<size_t> taken(sizes.size());
    std::vector<std::pair<size_t, size_t>> remainders;  // (remainder, category)
    size_t given = 0;
    for (size_t c = 0; c < sizes.size(); ++c) {
        taken[c] = sizes[c] * count / total;
        given += taken[c];
        remainders.push_back({sizes[c] * count % total, c});
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t k = 0; given < count && k < remainders.size(); ++k) {
        ++taken[remainders[k].second];
        ++given;
    }
    return taken;
}

}  // namespace

std::vector<size_t> drawItems(const ImportLog& log, const std::vector<ItemGroup>& groups, int count,
                              uint32_t seed) {
    // The engine's output is the same on every machine; the distributions
    // of the library are not, so the choosing is done here.
    std::mt19937 random(seed);
    std::vector<size_t> drawn;
    // A negative count draws nothing, like 0.
    const size_t n = static_cast<size_t>(std::max(count, 0));
    for (const ItemGroup& group : groups) {
        // A group taken whole uses no random number, so it does not shift the draws of the groups
        // after it.
        if (group.items.size() <= n) {
            drawn.insert(drawn.end(), group.items.begin(), group.items.end());
            continue;
        }
        std::vector<std::string> names;
        std::map<std::string, std::vector<size_t>> byCategory;
        for (size_t index : group.items) {
            const std::string& name = log.items[index].category;
            // `names` keeps the order of first use, which the map would sort away; `shares`
            // settles ties by it.
            if (!byCategory.count(name)) names.push_back(name);
            byCategory[name].push_back(index);
        }
        std::vector<size_t> sizes;
        for (const std::string& name : names) sizes.push_back(byCategory[name].size());
        const std::vector<size_t> taken = shares(sizes, group.items.size(), n);
        for (size_t c = 0; c < names.size(); ++c) {
            std::vector<size_t>& pool = byCategory[names[c]];
            for (size_t k = 0; k < taken[c]; ++k) {
                // The first k entries of the pool are already drawn, and the pick comes from the
                // rest, so no item comes twice. The divisor is never zero: this group holds more
                // than `n` items, so a category's share, even rounded up, is at most its size.
                const size_t pick = k + random() % (pool.size() - k);
                std::swap(pool[k], pool[pick]);
                drawn.push_back(pool[k]);
            }
        }
    }
    // Indexes follow the bank's order, so sorting them undoes the shuffling.
    std::sort(drawn.begin(), drawn.end());
    return drawn;
}

// The cut goes by position alone: 23 sections give tests of 10, 10 and 3, and the parts of one
// group may fall into different tests.
std::vector<std::vector<ItemGroup>> splitIntoTests(const std::vector<ItemGroup>& sections) {
    std::vector<std::vector<ItemGroup>> tests;
    for (size_t s = 0; s < sections.size(); s += kMostSections) {
        const size_t end = std::min(s + kMostSections, sections.size());
        tests.emplace_back(sections.begin() + static_cast<long>(s),
                           sections.begin() + static_cast<long>(end));
    }
    return tests;
}

}  // namespace itembank
