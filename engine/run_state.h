#pragma once
// The test engine's record for one run. Everything starts at zero or empty
// when the engine starts; nothing survives a run but what is saved.

#include <array>
#include <string>

#include "common/item_bank.h"
#include "common/parms.h"
#include "console/console.h"
#include "console/retry.h"

namespace examrun {

using proctor::Console;

class WindowLayer;  // engine/window: the video services and window driver

// One window parameter set, in the order the window operation takes them;
// rows and columns count from 0 there (row 14 is screen row 15).
struct WindowParameters {
    int handle = 0;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

struct RunState {
    explicit RunState(Console& c) : console(c) {}

    Console& console;
    proctor::InstallationParameters parms;
    proctor::ErrorHandler errorHandler;  // armed from start-up step 2

    int testNumber = 0;
    int sectionNumber = 0;
    std::string modeName;  // "Test" or "Tutor"
    int testModeFlag = 0;  // 1 Test, 0 Tutor
    int soundFlag = 0;
    int itemState = 0;  // 1 answering, 2 second attempt, 3 reviewing
    int currentItem = 0;
    int itemsPresented = 0;
    int selectedChoice = 0;
    int choiceCount = 0;
    std::array<int, 6> choiceRows{};  // kept from item to item until overwritten
    int correctFirstTry = 0;
    int attempted = 0;

    int clockMinutes = 0;
    int clockSeconds = 0;
    // Every counted second, unaffected by the display's wrap at 25:00: the
    // average time per item comes from it.
    long countedSeconds = 0;
    bool tickEnabled = false;

    std::array<int, proctor::limits::kItems + 1> missedFlag{};
    std::array<int, proctor::limits::kCategories + 1> categoryAvailable{};
    std::array<int, proctor::limits::kCategories + 1> categoryMissed{};
    int errorTonePending = 0;
    int abandonedFlag = 0;

    // Window parameter sets; status, colours and frame flag are shared.
    int windowStatus = 1;
    WindowParameters messageWindow;
    WindowParameters infoWindow;
    int windowForeground = 7;
    int windowBackground = 0;
    int windowFrame = 1;
    WindowLayer* windows = nullptr;  // set at start-up; fakes in tests

    std::array<std::string, 4> keyHelpLines;  // 1-3 by item state
    std::string enterGlyph;                   // characters 17, 217
    std::string arrowMarker;                  // "-", character 16

    proctor::ItemBank bank;

    // Filled by the summary, saved with the results.
    int percent = 0;
    int averageMinutes = 0;
    int averageSeconds = 0;
};

}  // namespace examrun
