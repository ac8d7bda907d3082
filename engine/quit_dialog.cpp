// SPDX-License-Identifier: MIT
#include "engine/quit_dialog.h"

#include "console/failure.h"
#include "engine/clock.h"
#include "engine/locations.h"
#include "engine/message_windows.h"

namespace examrun {

namespace {

constexpr const char* kQuitTitle = " QUIT TEST ";
constexpr const char* kQuitQuestion = "Do you wish to exit?";
constexpr const char* kQuitPrompt = "Press Y to <ESC>, or any other key to continue.";
// The trailing spaces cover the longer quit title.
constexpr const char* kWarningTitle = " WARNING  ";
constexpr const char* kWarningStart = "Section #";
constexpr const char* kWarningRest = "is incomplete. If you exit here and then complete";
constexpr const char* kWarningLine2 = "the test later, you will have to retake this section.";
constexpr const char* kWarningPrompt = "Press Y to confirm, any other key to return.";

bool isYes(proctor::Key key) {
    return key == 'Y' || key == 'y';
}

// Items first..last count as missed at their first attempt. Every index is
// checked before anything changes, so a retry after a bad category does
// not count an item twice.
void recordItemsMissed(RunState& state, int first, int last) {
    const int items = static_cast<int>(state.bank.items.size());
    const int flags = static_cast<int>(state.tallies.missed.size());
    const int categories = static_cast<int>(state.tallies.categoryMissed.size());
    for (int i = first; i <= last; ++i) {
        if (i < 1 || i > items || i >= flags) throw proctor::Failure(proctor::err::kSubscript);
        const int category = state.bank.item(i).category;
        if (category < 0 || category >= categories)
            throw proctor::Failure(proctor::err::kSubscript);
    }
    for (int i = first; i <= last; ++i) {
        state.tallies.missed[i] = true;
        state.tallies.categoryMissed[state.bank.item(i).category] += 1;
    }
}

// The dialog and the warning; true when the student leaves.
bool askToLeave(RunState& state) {
    Console& console = state.console;
    MessageWindow dialog(state);
    console.setColour(12);
    console.writeAt(15, 29, kQuitTitle);
    console.setColour(15);
    console.writeAt(16, 3, kQuitQuestion);
    console.writeAt(17, 3, kQuitPrompt);
    console.setColour(7);

    if (!isYes(console.waitKey())) return false;

    const int itemCount = state.bank.index.itemCount;
    if (state.item.presented >= itemCount) {
        // An unanswered last item is counted as missed, as Omit would count
        // it: the reports take every item not missed as right.
        if (state.item.state == ItemState::Answering) {
            proctor::withRetry(state.errorHandler, location::kQuitDialog, [&] {
                recordItemsMissed(state, state.item.number, state.item.number);
            });
        }
        return true;
    }

    console.setColour(21);
    console.writeAt(15, 30, kWarningTitle);
    console.setColour(7);
    console.setColour(15);
    console.writeAt(17, 3, kWarningStart);
    console.writeNumber(state.sectionNumber);
    console.writeText(kWarningRest);
    console.writeAt(18, 3, kWarningLine2);
    console.writeAt(20, 3, kWarningPrompt);
    console.setColour(7);
    if (state.soundOn) playErrorTone(state);

    if (!isYes(console.waitKey())) return false;

    state.abandoned = true;
    // An item still waiting for its first answer is left with the rest; an
    // answered one keeps its result.
    const int first =
        state.item.state == ItemState::Answering ? state.item.number : state.item.number + 1;
    proctor::withRetry(state.errorHandler, location::kQuitDialog,
                       [&] { recordItemsMissed(state, first, itemCount); });
    return true;
}

}  // namespace

bool quitDialog(RunState& state) {
    if (state.soundOn) state.console.beep();
    bool leave = false;
    {
        ClockPause dialog(state);
        leave = askToLeave(state);
    }
    // Declined, the item goes on; left, the item loop's end stops the clock.
    if (!leave) runClockForState(state);
    return leave;
}

}  // namespace examrun
