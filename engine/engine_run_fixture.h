#pragma once
// Test support for runs of EXAMRUN: a data directory with the hand-off
// files, a notice, a test shell and a small section written byte by byte,
// a whole run in-process with the screen kept at every key, and a run
// state over a hand-made section for the item and key steps.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "console/test_support.h"
#include "engine/clock.h"
#include "engine/error_handler.h"
#include "engine/key_help.h"
#include "engine/message_windows.h"
#include "engine/run_state.h"
#include "engine/startup.h"
#include "engine/window/window_layer.h"

namespace examrun::runtest {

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

// A run state on a test console over a hand-made section, as start-up
// leaves it just before the first item: Test mode, sound on.
struct ItemState {
    explicit ItemState(std::string_view script, const std::vector<Item>& items)
        : test(proctor::testing::makeTestConsole(script, "EXAMRUN")),
          windows(*test.console),
          state(*test.console) {
        state.parms.sectionCount = 4;
        state.parms.categoryCount = 3;
        state.testNumber = 7;
        state.sectionNumber = 1;
        state.modeName = "Test";
        state.testModeFlag = 1;
        state.soundFlag = 1;
        state.itemState = 1;
        state.windows = &windows.layer;
        state.enterGlyph = "\x11\xD9";
        state.arrowMarker = "-\x10";
        FillWindowParameters(state);
        ArmErrorHandler(state);
        BuildKeyHelpLines(state);
        InstallClockHandler(state);
        state.bank.index.title = "Numbers";
        state.bank.index.itemCount = static_cast<int>(items.size());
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
            state.bank.items.push_back(item);
            state.categoryAvailable[static_cast<size_t>(item.category)] += 1;
        }
    }
    ~ItemState() { test.console->removeTickHandler(); }

    proctor::Console& console() { return *test.console; }
    const Screen& screen() const { return test.console->screen(); }
    const std::vector<std::string>& sounds() const { return test.backend->soundLog(); }

    proctor::testing::TestConsole test;
    ScreenWindows windows;
    RunState state;
};

// `length` characters of a row from `column`.
inline std::string textAt(const Screen& screen, int row, int column, int length) {
    return screen.rowText(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

// True when every one of `length` cells from (row, column) has `colour`.
inline bool colourAt(const Screen& screen, int row, int column, int length, int colour) {
    for (int c = column; c < column + length; ++c) {
        if (screen.cell(row, c).colour != colour) return false;
    }
    return true;
}

}  // namespace examrun::runtest
