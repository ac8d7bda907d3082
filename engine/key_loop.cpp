// SPDX-License-Identifier: MIT
#include "engine/key_loop.h"

#include <string>

#include "common/item_screen.h"
#include "console/failure.h"
#include "console/keys.h"
#include "engine/clock.h"
#include "engine/info_window.h"
#include "engine/locations.h"
#include "engine/present_item.h"
#include "engine/quit_dialog.h"

namespace examrun {

namespace item_screen = proctor::item_screen;

namespace {

namespace keys = proctor::keys;

using item_screen::kArrowMarker;
using item_screen::kMarkerColumn;

// 1-5 for the letters A-E (either case) and the digits 1-5, else 0.
int choiceOfKey(proctor::Key key) {
    if (key.isExtended()) return 0;
    const int c = key.code();
    if (c >= 'A' && c <= 'E') return c - 'A' + 1;
    if (c >= 'a' && c <= 'e') return c - 'a' + 1;
    if (c >= '1' && c <= '5') return c - '0';
    return 0;
}

bool isDownKey(proctor::Key key) {
    return key == keys::kRight || key == keys::kDown || key == keys::kSpace || key == '-';
}

bool isUpKey(proctor::Key key) {
    return key == 'U' || key == 'u' || key == keys::kLeft || key == keys::kBackspace ||
           key == '+' || key == keys::kUp;
}

bool is(proctor::Key key, char upper) {
    return key == upper || key == static_cast<char>(upper - 'A' + 'a');
}

// Moves the marker from the selected choice's row to `choice`'s; the rows
// are looked up first so that a retry finds everything as it was.
void placeMarker(RunState& state, int choice, int eraseColumn, const std::string& erase) {
    Console& console = state.console;
    proctor::withRetry(state.errorHandler, location::kDrawMarker, [&] {
        const int oldRow = choiceRow(state, state.item.selectedChoice);
        const int newRow = choiceRow(state, choice);
        console.writeAt(oldRow, eraseColumn, erase);
        console.setColour(15);
        console.writeAt(newRow, kMarkerColumn, kArrowMarker);
        console.setColour(7);
    });
    state.item.selectedChoice = choice;
}

// O: the item is left. Only an item still waiting for its first answer is
// missed by it; an answered one keeps the result it was counted with.
void omit(RunState& state) {
    stopClock(state);
    if (state.item.state != ItemState::Answering) return;
    proctor::withRetry(state.errorHandler, location::kKeyLoop, [&] {
        const proctor::SectionItem& item = currentItem(state);
        if (item.category < 0 ||
            item.category >= static_cast<int>(state.tallies.categoryMissed.size())) {
            throw proctor::Failure(proctor::err::kSubscript);
        }
        state.tallies.missed[static_cast<size_t>(state.item.number)] = true;
        state.tallies.categoryMissed[static_cast<size_t>(item.category)] += 1;
    });
}

}  // namespace

void drawMarker(RunState& state) {
    Console& console = state.console;
    proctor::withRetry(state.errorHandler, location::kDrawMarker, [&] {
        const int row = choiceRow(state, state.item.selectedChoice);
        console.setColour(15);
        console.writeAt(row, kMarkerColumn, kArrowMarker);
        console.setColour(7);
    });
}

void selectChoice(RunState& state, int choice) {
    // Three spaces from column 3 wipe the old marker.
    placeMarker(state, choice, kMarkerColumn - 1, "   ");
}

void moveMarker(RunState& state, MarkerMove move) {
    const int p = state.item.selectedChoice;
    const int n = state.item.choiceCount;
    int next = p;
    if (move == MarkerMove::Down) {
        if (p < n) next = p + 1;
        if (p == n) next = 1;
    } else {
        if (p > 1) next = p - 1;
        if (p == 1) next = n;
    }
    placeMarker(state, next, kMarkerColumn, "  ");
}

KeyLoopEnd keyLoop(RunState& state) {
    Console& console = state.console;
    for (;;) {
        if (state.soundOn && state.errorTonePending) {
            playErrorTone(state);
            state.errorTonePending = false;
        }
        runClockForState(state);
        const proctor::Key key = console.waitKey();

        // A letter or digit beyond the item's choices is no choice at all:
        // it falls through to the unrecognised keys below.
        const int choice = choiceOfKey(key);
        if (choice >= 1 && choice <= state.item.choiceCount) {
            selectChoice(state, choice);
            continue;
        }
        if (isDownKey(key)) {
            moveMarker(state, MarkerMove::Down);
            continue;
        }
        if (isUpKey(key)) {
            moveMarker(state, MarkerMove::Up);
            continue;
        }
        if (is(key, 'I')) {
            showInfoWindow(state);
            continue;
        }
        if (key == keys::kEnter) return KeyLoopEnd::Enter;
        if (is(key, 'O')) {
            omit(state);
            return KeyLoopEnd::Omit;
        }
        // Declining the quit dialog leaves Esc to the tests below, where it
        // is an unrecognised key.
        if (key == keys::kEsc && quitDialog(state)) return KeyLoopEnd::Quit;
        if (is(key, 'N') && state.item.state == ItemState::Reviewing) return KeyLoopEnd::Next;
        if (is(key, 'S')) {
            toggleSound(state);
            continue;
        }
        state.errorTonePending = true;
    }
}

}  // namespace examrun
