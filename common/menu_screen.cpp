// SPDX-License-Identifier: MIT
#include "common/menu_screen.h"

#include <array>
#include <string>

#include "common/screen_layout.h"
#include "console/failure.h"
#include "console/keys.h"
#include "console/screen.h"

namespace proctor {

namespace {

// Draws a menu at fixed screen positions and runs its key loop. runMenuScreen draws the title,
// list, marker and status line, then looks up each key in kKeyTable and acts on the result. The
// current entry lives only in its local `choice`, which moveMarker returns updated and
// drawStatusLine then shows. The console's colour carries over between helpers: drawList sets none
// and relies on the 7 that drawTitleScreen leaves. setUpMenuKeys has to run beforehand for F1 and
// F2 to move the marker.
constexpr int kTitleRow = 2;
constexpr int kTopRuleRow = 3;
constexpr int kBottomRuleRow = 23;
constexpr int kHintRow = 24;
constexpr int kHintColumn = 21;
// With ten entries the list ends on row 16, clear of the status line on row 21.
constexpr int kFirstListRow = 7;
constexpr int kListColumn = 30;
constexpr int kMarkerColumn = 27;
constexpr int kStatusRow = 21;
constexpr int kStatusColumn = 2;
constexpr int kConfirmHintColumn = 60;
// The wait text is 13 characters long, so it fills columns 17 to 29 and ends just before the entry
// at column 30. Changing its length means moving this column.
constexpr int kWaitTextColumn = 17;
// The hint at column 60 is 7 + 2 + 12 = 21 characters and begins with a space, so 20 spaces from
// column 61 to 80 are enough to wipe it.
constexpr int kConfirmWipeColumn = 61;

constexpr int kNormal = 7;
constexpr int kBright = 15;

const std::string kEnterGlyph = "\x11\xd9";
const std::string kMarker = "-\x10";
// Must be as long as kMarker, or part of the old marker stays behind.
const std::string kMarkerBlank = "  ";

// Built from kEnterGlyph at start-up, so it must stay below it: the objects of one source file are
// initialised in the order they are written.
const std::string kHint = "Use arrows + " + kEnterGlyph + " to choose, <ESC> to quit.";
constexpr std::string_view kChoiceLabel = "Current choice: ";
constexpr std::string_view kChoiceEnd = ".";
// The full stop and 21 spaces wipe the tail of a longer entry shown before.
constexpr std::string_view kChoiceEndInLoop = ".                     ";
constexpr std::string_view kPress = " Press ";
constexpr std::string_view kToConfirm = " to confirm.";
constexpr std::string_view kNowLoading = "Now loading: ";
// Wipes the confirm hint once the choice is made.
const std::string kConfirmWipe(20, ' ');

constexpr int kInvalidKeyHz = 145;
constexpr int kInvalidKeyTicks = 3;

enum class KeyAction { Quit, Down, Up, Confirm };

struct KeyBinding {
    Key key;
    KeyAction action;
};

// F1 and F2 reach this table through their strings (a space and "U").
const std::array<KeyBinding, 11> kKeyTable = {{
    {keys::kEsc, KeyAction::Quit},
    {Key::character('D'), KeyAction::Down},
    {Key::character('d'), KeyAction::Down},
    {keys::kSpace, KeyAction::Down},
    {keys::kRight, KeyAction::Down},
    {keys::kDown, KeyAction::Down},
    {Key::character('U'), KeyAction::Up},
    {Key::character('u'), KeyAction::Up},
    {keys::kLeft, KeyAction::Up},
    {keys::kUp, KeyAction::Up},
    {keys::kEnter, KeyAction::Confirm},
}};

// Returns a pointer into the static table, valid for the whole run, or null for a key the menu
// does not know.
const KeyBinding* findBinding(Key key) {
    for (const KeyBinding& binding : kKeyTable) {
        if (binding.key == key) return &binding;
    }
    return nullptr;
}

int rowOf(int entry) {
    return kFirstListRow - 1 + entry;
}

void drawTitleScreen(Console& console, const std::string& title) {
    console.setColour(kBright);
    console.clearScreen();
    console.writeAt(kTitleRow, centredColumn(static_cast<int>(title.size())), title);
    writeRule(console, kTopRuleRow);
    writeRule(console, kBottomRuleRow);
    console.writeAt(kHintRow, kHintColumn, kHint);
    console.setColour(kNormal);
}

void drawList(Console& console, const MenuScreen& menu) {
    for (int i = 1; i <= menu.entryCount(); ++i) {
        console.moveCursor(rowOf(i), kListColumn);
        console.writeLine(menu.entry(i));
    }
}

void drawStatusLine(Console& console, const std::string& entry, std::string_view choiceEnd) {
    console.setColour(kNormal);
    console.writeAt(kStatusRow, kStatusColumn, kChoiceLabel);
    console.setColour(kBright);
    // Written without a column, so the entry follows the label wherever that ends: 16 characters
    // from column 2 put it at column 18.
    console.writeText(entry);
    console.setColour(kNormal);
    console.writeText(choiceEnd);
    console.writeAt(kStatusRow, kConfirmHintColumn, kPress);
    console.setColour(kBright);
    console.writeText(kEnterGlyph);
    console.setColour(kNormal);
    console.writeText(kToConfirm);
}

// `direction` must be Down or Up, as anything but Down counts as Up. With three entries Down from
// 3 gives 1 and Up from 1 gives 3; with one entry both give 1 again.
int moveMarker(Console& console, int choice, int count, KeyAction direction) {
    console.setColour(kBright);
    // The old marker is wiped before `choice` changes, while rowOf still finds its row.
    console.writeAt(rowOf(choice), kMarkerColumn, kMarkerBlank);
    if (direction == KeyAction::Down) {
        choice = choice == count ? 1 : choice + 1;
    } else {
        choice = choice == 1 ? count : choice - 1;
    }
    console.writeAt(rowOf(choice), kMarkerColumn, kMarker);
    return choice;
}

void drawConfirmed(Console& console, const std::string& entry, int choice) {
    console.setColour(kNormal);
    // Its last characters cover the marker; the entry follows at the list
    // column, where it already stands.
    console.writeAt(rowOf(choice), kWaitTextColumn, kNowLoading);
    console.setColour(kBright);
    console.writeAt(rowOf(choice), kListColumn, entry);
    console.setColour(kNormal);
    console.writeAt(kStatusRow, kStatusColumn, kChoiceLabel);
    console.setColour(kBright);
    // No full stop is written here: the one drawStatusLine has just put after the entry stays in
    // place.
    console.writeText(entry);
    console.writeAt(kStatusRow, kConfirmWipeColumn, kConfirmWipe);
}

}  // namespace

void MenuScreen::addEntry(std::string text) {
    // Checked before anything is stored, so a refused entry leaves the menu as it was.
    if (count_ == kMaxEntries) throw Failure(err::kSubscript, "menu entry 11");
    entries_[count_++] = std::move(text);
}

const std::string& MenuScreen::entry(int number) const {
    if (number < 1 || number > count_) throw Failure(err::kSubscript, "menu entry");
    return entries_[number - 1];
}

void setUpMenuKeys(Console& console) {
    // A key with an empty string arrives as its own code, which kKeyTable does not hold, so F3 to
    // F10 get the invalid-key tone.
    for (int key = 3; key <= Console::kFunctionKeys; ++key) console.setFunctionKey(key, "");
    console.setFunctionKey(1, " ");
    console.setFunctionKey(2, "U");
}

std::optional<int> runMenuScreen(Console& console, const MenuScreen& menu) {
    const int count = menu.entryCount();
    // Refused before the first drawing, so the screen is untouched. The check also guarantees that
    // entry 1 exists for the marker and status line below.
    if (count == 0) throw Failure(err::kIllegalCall, "menu without entries");

    drawTitleScreen(console, menu.title);
    drawList(console, menu);
    int choice = 1;
    console.setColour(kBright);
    console.writeAt(rowOf(choice), kMarkerColumn, kMarker);
    // The short ending will do here, since the screen has just been cleared and no longer entry
    // needs wiping.
    drawStatusLine(console, menu.entry(choice), kChoiceEnd);

    for (;;) {
        const KeyBinding* binding = findBinding(console.waitKey());
        if (binding == nullptr) {
            console.playTone(kInvalidKeyHz, kInvalidKeyTicks);
            // Skips the redraw below, so an unknown key changes nothing on the screen.
            continue;
        }
        if (binding->action == KeyAction::Quit) return std::nullopt;
        if (binding->action != KeyAction::Confirm) {
            choice = moveMarker(console, choice, count, binding->action);
        }
        // Runs for Enter too, before drawConfirmed. The 22 characters of the ending wipe an
        // earlier entry up to 21 characters longer than the new one.
        drawStatusLine(console, menu.entry(choice), kChoiceEndInLoop);
        if (binding->action == KeyAction::Confirm) {
            drawConfirmed(console, menu.entry(choice), choice);
            return choice;
        }
    }
}

}  // namespace proctor
