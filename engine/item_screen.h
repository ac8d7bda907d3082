#pragma once
// Where everything stands on the item screen: the header, the right
// panel's labels and fields, the item area and the key-help row. Every
// screen of the engine that writes on the item screen places it from here.

#include <string_view>

#include "console/console.h"

namespace examrun::item_screen {

struct Place {
    int row;
    int column;
};

struct Label {
    Place place;
    const char* text;
};

constexpr int kLabelColour = 15;
constexpr int kValueColour = 7;

// Row 2, the header.
constexpr Label kTestLabel{{2, 4}, "TEST #"};
constexpr Place kTestNumber{2, 10};
constexpr Label kSectionLabel{{2, 16}, "SECTION #"};
constexpr Place kSectionNumber{2, 25};  // number / count - title
constexpr Place kInfoKind{2, 55};

// The right panel.
constexpr Place kScore{4, 73};
constexpr Label kModeLabel{{6, 73}, "MODE"};
constexpr Place kModeName{8, 73};
constexpr Label kItemLabel{{10, 73}, "ITEM"};
constexpr Place kItemNumber{12, 71};  // number / count
constexpr Label kClockLabel{{14, 73}, "CLOCK"};
constexpr Place kClockState{15, 73};
constexpr Place kClockMinutes{17, 72};
constexpr Place kClockColon{17, 75};
constexpr Place kClockSeconds{17, 76};
constexpr Label kSoundLabel{{19, 73}, "SOUND"};
constexpr Place kSoundState{20, 74};

// The clock's state under its label: running, stopped for a second
// attempt (three cells from column 74), stopped for reviewing (five cells).
constexpr const char* kClockOn = " On ";
constexpr const char* kClockOffSecondAttempt = "Off";
constexpr int kClockOffSecondAttemptColumn = 74;
constexpr const char* kClockOffReviewing = " Off ";
constexpr const char* kSoundOn = "On";
constexpr const char* kSoundOff = "Off";

// The item area: rows 4-20 from column 3; the arrow marker and the choice
// letters stand in their own columns.
constexpr int kItemAreaTop = 4;
constexpr int kItemAreaRows = 17;
constexpr int kStemColumn = 3;
constexpr int kMarkerColumn = 4;
constexpr const char* kArrowMarker = "-\x10";
constexpr int kChoiceColumn = 6;

// Row 23: the key-help line, the feedback and the browsing note.
constexpr Place kKeyHelp{23, 2};
constexpr Place kFeedback{23, 3};

inline void moveTo(proctor::Console& console, Place place) {
    console.moveCursor(place.row, place.column);
}

inline void writeAt(proctor::Console& console, Place place, std::string_view text) {
    console.writeAt(place.row, place.column, text);
}

inline void writeLabel(proctor::Console& console, const Label& label) {
    writeAt(console, label.place, label.text);
}

}  // namespace examrun::item_screen
