// SPDX-License-Identifier: MIT
#pragma once
// A section in memory: its index values and its items, a string a line,
// as the authoring tool and the reports read and write them (the engine
// keeps its items compactly: common/section_store.h).

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace proctor {

// Table sizes of a section; index 0 of each exists and is never filled.
namespace limits {
constexpr int kItems = 45;
constexpr int kStemLines = 15;        // stored lines, the closing "$" included
constexpr int kChoiceLines = 15;      // the closing "$$" included
constexpr int kExplanationLines = 8;  // the closing "$" included
constexpr int kChoices = 5;
constexpr int kPhrases = 382;
constexpr int kCategories = 45;  // category numbers 0-45
// What a section may hold in memory whatever its data file says: a packed
// line or phrase entry twice what the whole screen shows, and in all some
// four times what 45 items of full screen-wide lines hold.
constexpr size_t kLineBytes = 4096;
constexpr size_t kSectionBytes = 1024 * 1024;
}  // namespace limits

struct ItemRecord {
    int storedNumber = 0;
    int answerKey = 0;  // 1-5 (A-E)
    int category = 0;   // 0-45
    int infoCode = 0;   // 0: none; else the FP. file number
    // Each list holds the lines as read, its closing marker last ("$",
    // "$$", "$"); lines are CP437 bytes shown exactly as stored.
    std::vector<std::string> stem;
    std::vector<std::string> choiceBlock;
    std::array<std::vector<std::string>, limits::kChoices + 1> explanations;  // 1-5
};

// The eight lines of SECTIDX.d as read.
struct SectionIndex {
    std::string title;
    int itemCount = 0;
    int previousAttempted = 0;
    int previousCorrect = 0;
    int previousPercent = 0;
    std::string previousMinutes;  // verbatim, spaces kept
    std::string previousSeconds;
    std::string previousMode;
};

struct ItemBank {
    SectionIndex index;
    std::vector<std::string> phrases;  // entry i at [i - 1]
    std::vector<ItemRecord> items;     // item k at [k - 1], k = 1..itemCount
    const ItemRecord& item(int k) const { return items.at(static_cast<size_t>(k - 1)); }
};

}  // namespace proctor
