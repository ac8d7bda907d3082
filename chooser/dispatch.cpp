// SPDX-License-Identifier: MIT
#include "chooser/dispatch.h"

#include <string_view>

#include "chooser/completed_screen.h"
#include "chooser/erase_dialog.h"
#include "chooser/locations.h"
#include "chooser/not_completed_screen.h"
#include "console/files.h"

namespace chooser {

namespace {

// The test is complete exactly when the next section lies beyond the last:
// the engine leaves the section count plus 1 after the last section, the
// erase leaves 1.
bool complete(double nextSection, int sectionCount) {
    // With 3 sections, 1 to 3 mean unfinished and 4 means complete.
    return nextSection > sectionCount;
}
bool incomplete(double nextSection, int sectionCount) {
    return !complete(nextSection, sectionCount);
}

struct Destination {
    int entry;
    std::string_view program;
    // True means the entry is refused for this next section.
    bool (*refused)(double nextSection, int sectionCount);
    void (*showRefusal)(ChooserState& state);
};

// An entry without a row here goes to the erase dialog.
const Destination kDestinations[] = {
    {1, "EXAMRUN", complete, showAlreadyCompletedScreen},
    {2, "OUTCOMES", incomplete, showNotCompletedScreen},
};

}  // namespace

// Opens the file anew on each call, so the check sees what is on disk now.
double readNextSection(const ChooserState& state) {
    proctor::TextReader reader(state.parms.dataFile("SECT.NUM"));
    const double next = reader.readNumber();
    reader.close();
    return next;
}

void dispatchEntry(ChooserState& state, int entry) {
    for (const Destination& destination : kDestinations) {
        if (destination.entry != entry) continue;
        // Opening, reading and closing form one step under the error handler.
        const double next = withRetry(state.onError, location::kReadNextSection,
                                      [&] { return readNextSection(state); });
        // Nothing here skips the start after a refusal, so the refusal screen must not return;
        // showAlreadyCompletedScreen ends in a restart.
        if (destination.refused(next, state.parms.sectionCount)) destination.showRefusal(state);
        withRetry(state.onError, location::kStartProgram,
                  [&] { state.console.runProgram(destination.program); });
    }
    // Reached by entries that match no row, such as 3.
    runEraseDialog(state);
}

}  // namespace chooser
