// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/category_paths.h"

#include <algorithm>
#include <map>
#include <set>

namespace itembank {

namespace {

using Parts = std::vector<std::string>;

constexpr size_t kMostLevels = 32;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The categories of a path, without Moodle's context ("$course$") and its
// root ("top") in front.
Parts partsOf(const std::string& path) {
    Parts parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (std::string part = trimmed(path.substr(start, end - start)); !part.empty()) {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (!parts.empty() && parts.front().size() > 2 && parts.front().front() == '$' &&
        parts.front().back() == '$') {
        parts.erase(parts.begin());
    }
    if (parts.size() > 1 && parts.front() == "top") parts.erase(parts.begin());
    // No real tree is this deep: what lies further down is one category.
    if (parts.size() > kMostLevels) {
        for (size_t i = kMostLevels; i < parts.size(); ++i)
            parts[kMostLevels - 1] += "/" + parts[i];
        parts.resize(kMostLevels);
    }
    return parts;
}

std::string joined(const Parts& parts, size_t from) {
    std::string out;
    for (size_t i = from; i < parts.size(); ++i) out += (out.empty() ? "" : "/") + parts[i];
    return out;
}

std::string tail(const Parts& parts, size_t length) {
    return joined(parts, parts.size() > length ? parts.size() - length : 0);
}

size_t distinctCount(const std::vector<Parts>& paths, size_t keep, size_t level) {
    std::set<Parts> distinct;
    for (const Parts& p : paths) {
        if (p.empty()) continue;
        distinct.insert(
            Parts(p.begin(), p.begin() + static_cast<long>(std::min(p.size(), keep + level))));
    }
    return distinct.size();
}

}  // namespace

TopicNames topicNamesOfPaths(const std::vector<std::string>& paths, size_t most, int level) {
    std::vector<Parts> all;
    for (const std::string& path : paths) all.push_back(partsOf(path));
    // The categories every path shares tell none apart: levels count below them.
    size_t shared = 0;
    size_t deepest = 0;
    const Parts* first = nullptr;
    for (const Parts& p : all) {
        if (p.empty()) continue;
        deepest = std::max(deepest, p.size());
        if (first == nullptr) {
            first = &p;
            shared = p.size();
            continue;
        }
        size_t same = 0;
        while (same < shared && same < p.size() && p[same] == (*first)[same]) ++same;
        shared = same;
    }
    // A path that is all shared (the parent of the others) keeps its last part.
    for (const Parts& p : all) {
        if (!p.empty() && p.size() <= shared) shared = p.size() - 1;
    }
    TopicNames result;
    result.categories = distinctCount(all, shared, deepest);
    size_t keep = deepest;  // parts below the shared ones
    if (level > 0) {
        keep = static_cast<size_t>(level);
    } else if (result.categories > most) {
        keep = deepest > shared ? deepest - shared : 1;
        while (keep > 1 && distinctCount(all, shared, keep) > most) --keep;
    }
    if (keep < deepest - std::min(deepest, shared)) result.foldedToLevel = static_cast<int>(keep);
    for (Parts& p : all) {
        if (p.size() > shared + keep) p.resize(shared + keep);
    }
    std::set<Parts> distinct(all.begin(), all.end());
    distinct.erase(Parts{});
    result.topics = distinct.size();
    // Each category's name: the shortest tail no other category ends in,
    // found a length at a time over the distinct categories.
    std::map<Parts, std::string> names;
    size_t longest = 0;
    for (const Parts& p : distinct) longest = std::max(longest, p.size());
    for (size_t length = 1; length <= longest && names.size() < distinct.size(); ++length) {
        std::map<std::string, int> uses;
        for (const Parts& p : distinct) ++uses[tail(p, length)];
        for (const Parts& p : distinct) {
            if (names.count(p) != 0) continue;
            std::string mine = tail(p, length);
            if (uses[mine] == 1 || length >= p.size()) names.emplace(p, std::move(mine));
        }
    }
    for (const Parts& p : all) result.names.push_back(p.empty() ? "" : names[p]);
    return result;
}

}  // namespace itembank
