// SPDX-License-Identifier: MIT
#pragma once
// Test support for EXAMRUN: a data directory with the hand-off files, a
// notice, a test shell and a small section written byte by byte for whole
// runs in-process; and a run state built as start-up builds it, over a
// section filled in by hand, for the steps of a run.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/hand_off.h"
#include "engine/item_loop.h"
#include "engine/run.h"
#include "engine/run_state.h"
#include "engine/save_results.h"
#include "engine/summary.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_console.h"
#include "tests/support/test_files.h"

namespace examrun::testing {

using proctor::Screen;
using proctor::testing::dosText;
using proctor::testing::writeFile;

struct Item {
    int answerKey = 1;
    int category = 1;
    int infoCode = 0;
    std::vector<std::string> stem;
    std::vector<std::string> choices;
    std::array<std::vector<std::string>, 5> explanations;  // A-E
};

// Two stem lines and three choices, key B: the screen of the examples.
inline Item threeChoiceItem() {
    Item item;
    item.answerKey = 2;
    item.category = 1;
    item.stem = {"Which number is even?", "Choose one."};
    item.choices = {"A. 3", "B. 4", "C. 5"};
    item.explanations = {{{"Three is odd."}, {"Four is even."}, {"Five is odd."}, {}, {}}};
    return item;
}

// One stem line, four choices, key D.
inline Item fourChoiceItem() {
    Item item;
    item.answerKey = 4;
    item.category = 2;
    item.stem = {"Which colour is the sky?"};
    item.choices = {"A. Red", "B. Green", "C. Brown", "D. Blue"};
    item.explanations = {{{"Not red."},
                          {"Green is the grass.", "Look up."},
                          {"Brown is the earth."},
                          {"Yes, blue."},
                          {}}};
    return item;
}

// Five choices, key E.
inline Item fiveChoiceItem() {
    Item item;
    item.answerKey = 5;
    item.category = 3;
    item.stem = {"Which is last?"};
    item.choices = {"A. a", "B. b", "C. c", "D. d", "E. e"};
    return item;
}

// The packed section data: an empty phrase table, then every item's lines
// as plain bytes ending in LF.
inline std::string sectionData(const std::vector<Item>& items) {
    std::string bytes("\x00\x00", 2);
    auto line = [&bytes](const std::string& text) { bytes += text + "\n"; };
    int stored = 0;
    for (const Item& item : items) {
        line(std::to_string(++stored));
        line(std::to_string(item.answerKey));
        line(std::to_string(item.category));
        line(std::to_string(item.infoCode));
        for (const std::string& s : item.stem) line(s);
        line("$");
        for (const std::string& c : item.choices) line(c);
        line("$$");
        for (const auto& explanation : item.explanations) {
            for (const std::string& e : explanation) line(e);
            line("$");
        }
    }
    return bytes;
}

// A data directory (the current directory) with test 7 of four sections.
struct EngineRun {
    EngineRun() {
        proctor::testing::makeTempDir(true);
        writeFile("PARMS.TXT",
                  dosText({"Title", "PRACTICE TEST", "Sections", " 4", "Names", "One", "Two",
                           "Three", "Four", "Categories", " 3", "Data path", ""}));
        writeFile("TARGET.TST", dosText({" 7 "}));
        setSectionNumber(1);
        writeFile("TSTSHLL.1", dosText({std::string(78, '='), "|", std::string(78, '=')}));
        writeSection(1, {threeChoiceItem(), fourChoiceItem(), fiveChoiceItem()});
    }

    void setSectionNumber(int section) {
        writeFile("SECT.NUM", dosText({proctor::numberForm(section), " 0 "}));
    }
    void writeSection(int section, const std::vector<Item>& items,
                      const std::string& title = "Numbers") {
        const std::string digit(1, static_cast<char>('0' + section % 10));
        writeFile("NOTICE." + digit, dosText({"Section notice", "Read this first."}));
        writeFile("SECTIDX." + digit, dosText({title, proctor::numberText(items.size()), " 0", " 0",
                                               " 0", " 0 ", " 0 ", "New"}));
        writeFile("SECTDAT." + digit, sectionData(items));
    }

    // Runs EXAMRUN on `script`, keeping the screen as each key is taken.
    proctor::testing::Outcome run(std::string_view script) {
        test = proctor::testing::makeTestConsole(script, "EXAMRUN");
        test.backend->setKeyHook([this](const proctor::ScriptToken& token) {
            screensAtKeys.push_back(test.console->screen());
            keysTaken.push_back(token.text);
            if (onKey) onKey(keysTaken.size());
        });
        return proctor::testing::runToEnd(*test.console, examrun::run);
    }

    // The screen as it stood when key `n` (from 1) was taken.
    const Screen& beforeKey(size_t n) const { return screensAtKeys.at(n - 1); }
    const Screen& screen() const { return test.console->screen(); }
    const std::vector<std::string>& sounds() const { return test.backend->soundLog(); }

    proctor::testing::TestConsole test;
    std::vector<Screen> screensAtKeys;
    std::vector<std::string> keysTaken;
    std::function<void(size_t keyNumber)> onKey;
};

// The section a run state is built over, and where the run stands in it.
struct Section {
    int testNumber = 7;
    int sectionNumber = 1;
    int sectionCount = 4;
    int categoryCount = 3;
    std::string packageTitle;
    std::string dataPathPrefix;
    proctor::SectionIndex index;
    std::vector<proctor::ItemRecord> items;
    int itemOnScreen = 0;  // the current item, also the items presented
};

// Section 1 of 4 of test 7, "Numbers", made of `items`, before its first item.
inline Section itemSection(const std::vector<Item>& items) {
    Section section;
    section.index.title = "Numbers";
    section.index.itemCount = static_cast<int>(items.size());
    for (const Item& source : items) {
        proctor::ItemRecord item;
        item.answerKey = source.answerKey;
        item.category = source.category;
        item.infoCode = source.infoCode;
        item.stem = source.stem;
        item.stem.push_back("$");
        item.choiceBlock = source.choices;
        item.choiceBlock.push_back("$$");
        for (size_t c = 0; c < 5; ++c) {
            item.explanations[c + 1] = source.explanations[c];
            item.explanations[c + 1].push_back("$");
        }
        section.items.push_back(item);
    }
    return section;
}

// Section 3 of 5 of test 7 with its previous results, data files under the
// prefix "DATA\": `itemCount` items, item k in category
// (k - 1) % categories + 1 with key A, item 1 on screen.
inline Section endingSection(int itemCount = 20, int categories = 3) {
    Section section;
    section.sectionNumber = 3;
    section.sectionCount = 5;
    section.categoryCount = categories;
    section.packageTitle = "PRACTICE TEST ";
    section.dataPathPrefix = "DATA\\";
    proctor::SectionIndex& index = section.index;
    index.title = "Quantitative Reasoning";
    index.itemCount = itemCount;
    index.previousAttempted = 12;
    index.previousCorrect = 9;
    index.previousPercent = 75;
    index.previousMinutes = " 1 ";
    index.previousSeconds = " 7 ";
    index.previousMode = "Tutor";
    for (int k = 1; k <= itemCount; ++k) {
        proctor::ItemRecord item;
        item.storedNumber = k;
        item.answerKey = 1;
        item.category = (k - 1) % categories + 1;
        section.items.push_back(item);
    }
    section.itemOnScreen = 1;
    return section;
}

inline proctor::InstallationParameters parametersOf(const Section& section) {
    proctor::InstallationParameters parms;
    parms.packageTitle = section.packageTitle;
    parms.sectionCount = section.sectionCount;
    parms.categoryCount = section.categoryCount;
    parms.dataPathPrefix = section.dataPathPrefix;
    return parms;
}

// A run state on a test console, as start-up leaves it for the first item
// (Test mode, sound on), over `section` loaded, in a fresh directory with
// an empty DATA directory, or in `dir`. `missing`: the programs that
// cannot be started.
struct EngineState {
    EngineState(std::string_view script, const Section& section, std::string dir = {},
                std::vector<std::string> missing = {})
        : test(proctor::testing::makeTestConsole(script, "EXAMRUN", std::move(missing))),
          state(*test.console, parametersOf(section)),
          root(std::move(dir)) {
        if (root.empty()) {
            root = proctor::testing::makeTempDir();
        } else {
            std::filesystem::current_path(root);
        }
        dataDir = root + "/DATA";
        std::filesystem::create_directory(dataDir);
        readyForFirstItem(state);
        state.testNumber = section.testNumber;
        state.sectionNumber = section.sectionNumber;
        state.bank.index = section.index;
        for (const proctor::ItemRecord& item : section.items) {
            state.bank.items.emplace_back(item);
            state.tallies.categoryAvailable[static_cast<size_t>(item.category)] += 1;
        }
        state.item.number = section.itemOnScreen;
        state.item.presented = section.itemOnScreen;
    }

    proctor::Console& console() { return *test.console; }
    const Screen& screen() const { return test.console->screen(); }
    const std::vector<std::string>& sounds() const { return test.backend->soundLog(); }
    std::string dataFile(const std::string& name) const { return dataDir + "/" + name; }
    std::string readData(const std::string& name) const {
        return proctor::testing::readFile(dataFile(name));
    }

    // Keeps a copy of the screen as each key is taken, with the key.
    void recordScreensAtKeys() {
        test.backend->setKeyHook([this](const proctor::ScriptToken& token) {
            screensAtKeys.push_back(screen());
            keysTaken.push_back(token.text);
            if (onKey) onKey(keysTaken.size());
        });
    }

    proctor::testing::TestConsole test;
    RunState state;
    std::string root;
    std::string dataDir;
    std::vector<Screen> screensAtKeys;
    std::vector<std::string> keysTaken;
    std::function<void(size_t keyNumber)> onKey;  // runs after the screen is kept
};

// The end of a run from the summary on: the summary, the saving, the hand-off.
inline void finishSection(RunState& state) {
    handOff(state, saveSectionResults(state, showSectionSummary(state)));
}

// Some item screen to lay windows over: every cell a letter of its row, in
// a colour of its column, and a marker.
inline void fillItemScreen(proctor::Console& console) {
    for (int row = 1; row <= Screen::kRows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            proctor::Cell& cell = console.screen().at(row, column);
            cell.ch = static_cast<uint8_t>('a' + (row + column) % 26);
            cell.colour = static_cast<uint8_t>(column % 16);
        }
    }
    console.setColour(15);
    console.writeAt(9, 5, "-\x10");
    console.setColour(7);
}

}  // namespace examrun::testing
