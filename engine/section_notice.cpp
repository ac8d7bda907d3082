// SPDX-License-Identifier: MIT
#include "engine/section_notice.h"

#include <string>

#include "console/files.h"
#include "console/keys.h"
#include "engine/load_item_bank.h"
#include "engine/locations.h"

namespace examrun {

namespace {

constexpr const char* kNoticeStem = "NOTICE.";
constexpr const char* kNoticePrompt = "Press <ESC> to return to menu, any other key to continue...";
constexpr int kRed = 4;

}  // namespace

bool showSectionNotice(RunState& state) {
    Console& console = state.console;
    const std::string name = state.parms.sectionFile(kNoticeStem, state.sectionNumber);
    // The notice shows in the colour the mode prompt left, also when an
    // error box came between.
    const int colour = console.screen().colour();
    // A retry starts this block from the top, with the file reopened, the screen cleared and the
    // row back at 1, so no half-read notice stays on the screen.
    proctor::withRetry(state.errorHandler, location::kShowNotice, [&] {
        proctor::TextReader notice(name);
        console.clearScreen();
        console.setColour(colour);
        for (int row = 1; !notice.atEnd(); ++row) {
            const std::string line = notice.readLine();
            console.writeAt(row, 1, line);
        }
        notice.close();
    });

    // Loading comes before the prompt, so no key is asked for until the items are in place, and
    // Esc too leaves with them loaded.
    loadItemBank(state, state.sectionNumber);

    // A block of its own, so that a retry repeats the prompt without reading the notice again.
    proctor::withRetry(state.errorHandler, location::kNoticePrompt, [&] {
        console.setColour(kRed);
        console.writeAt(23, 10, kNoticePrompt);
        console.setColour(7);
    });
    return console.waitKey() != proctor::keys::kEsc;
}

}  // namespace examrun
