#pragma once
// Test support for the info window, the error handler and the end of a
// section: a run state on a test console with its windows, a section of
// items filled in by hand, and a data directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/test_support.h"
#include "engine/clock.h"
#include "engine/error_handler.h"
#include "engine/hand_off.h"
#include "engine/message_windows.h"
#include "engine/run_state.h"
#include "engine/save_results.h"
#include "engine/summary.h"
#include "engine/window/window_layer.h"

namespace examrun::testing {

// The section: `itemCount` items, item k in category (k - 1) % categories + 1,
// section 3 of 5 of test 7, data files under the prefix "DATA\".
struct SectionEnd {
    // `dir`: the directory to work in, else a fresh one; `missing`: the
    // programs that cannot be started.
    explicit SectionEnd(std::string_view script, int itemCount = 20, int categories = 3,
                        std::string dir = {}, std::vector<std::string> missing = {})
        : test(proctor::testing::makeTestConsole(script, "EXAMRUN", std::move(missing))),
          windows(*test.console),
          state(*test.console),
          root(std::move(dir)) {
        if (root.empty()) {
            root = proctor::testing::makeTempDir();
        } else {
            std::filesystem::current_path(root);
        }
        dataDir = root + "/DATA";
        std::filesystem::create_directory(dataDir);
        state.parms.packageTitle = "PRACTICE TEST ";
        state.parms.sectionCount = 5;
        state.parms.categoryCount = categories;
        state.parms.dataPathPrefix = "DATA\\";
        state.testNumber = 7;
        state.sectionNumber = 3;
        state.modeName = "Test";
        state.testModeFlag = 1;
        state.soundFlag = 1;
        state.itemState = 1;
        state.windows = &windows.layer;
        FillWindowParameters(state);
        ArmErrorHandler(state);
        InstallClockHandler(state);

        proctor::SectionIndex& index = state.bank.index;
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
            state.bank.items.push_back(item);
            state.categoryAvailable[item.category] += 1;
        }
        state.currentItem = 1;
        state.itemsPresented = 1;
    }

    proctor::Console& console() { return *test.console; }
    const proctor::Screen& screen() { return test.console->screen(); }
    const std::vector<std::string>& sounds() { return test.backend->soundLog(); }
    std::string dataFile(const std::string& name) { return dataDir + "/" + name; }
    std::string readData(const std::string& name) {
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
    ScreenWindows windows;
    RunState state;
    std::string root;
    std::string dataDir;
    std::vector<proctor::Screen> screensAtKeys;
    std::vector<std::string> keysTaken;
    std::function<void(size_t keyNumber)> onKey;  // runs after the screen is kept
};

// The end of a run from the summary on: the summary, the saving, the hand-off.
inline void finishSection(RunState& state) {
    HandOff(state, SaveSectionResults(state, ShowSectionSummary(state)));
}

// `length` characters of a row from `column`.
inline std::string textAt(const proctor::Screen& screen, int row, int column, int length) {
    return screen.rowText(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

// True when every cell of `text` at (row, column) has `colour`.
inline bool colourAt(const proctor::Screen& screen, int row, int column, int length, int colour) {
    for (int c = column; c < column + length; ++c) {
        if (screen.cell(row, c).colour != colour) return false;
    }
    return true;
}

// Some item screen to lay windows over: every cell a letter of its row, in
// a colour of its column, and a marker.
inline void fillItemScreen(proctor::Console& console) {
    for (int row = 1; row <= proctor::Screen::kRows; ++row) {
        for (int column = 1; column <= proctor::Screen::kColumns; ++column) {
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
