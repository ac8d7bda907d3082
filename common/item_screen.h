// SPDX-License-Identifier: MIT
#pragma once
// Where everything stands on the item screen: the header, the right
// panel's labels and fields, the item area, the explanation and info
// windows and the key-help row. The engine places what it draws from here,
// and itembank measures and wraps sources against the same numbers, so a
// source that passes its checks is one the engine shows as written.

#include <string_view>

#include "console/console.h"

namespace proctor::item_screen {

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
// "N/M - title" from kSectionNumber: what the title may fill before the
// info label.
constexpr int kSectionTitleColumn = kSectionNumber.column;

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

// The item area: rows 4-20, columns 3-67; the arrow marker and the choice
// letters stand in their own columns, a choice's text wraps in what is
// left of the area.
constexpr int kItemAreaTop = 4;
constexpr int kItemAreaRows = 17;
constexpr int kItemAreaBottom = kItemAreaTop + kItemAreaRows - 1;
constexpr int kStemColumn = 3;
constexpr int kItemAreaWidth = 65;
constexpr int kMarkerColumn = 4;
constexpr const char* kArrowMarker = "-\x10";
constexpr int kChoiceColumn = 6;
constexpr int kChoiceWidth = kItemAreaWidth - (kChoiceColumn - kStemColumn);

// A framed window, its frame included.
struct Rect {
    int top;
    int left;
    int bottom;
    int right;
};

// The explanations and messages: rows 15-21, their text inside the frame
// (columns 3-68).
constexpr Rect kMessageWindow{15, 2, 21, 69};
constexpr int kExplanationRows = kMessageWindow.bottom - kMessageWindow.top + 1;
constexpr int kExplanationWidth = kMessageWindow.right - kMessageWindow.left - 1;

// The info window over the whole item screen: material on rows 4-23 inside
// the frame (columns 3-78), a longer file a page of kMaterialRows at a
// time, up to kMostMaterialLines.
constexpr Rect kInfoWindow{2, 2, 24, 79};
constexpr int kMaterialTop = 4;
constexpr int kMaterialColumn = 3;
constexpr int kMaterialRows = 20;
constexpr int kMaterialColumns = kInfoWindow.right - kInfoWindow.left - 1;
constexpr int kMostMaterialLines = 200;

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

}  // namespace proctor::item_screen
