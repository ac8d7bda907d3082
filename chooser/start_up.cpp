// SPDX-License-Identifier: MIT
#include "chooser/start_up.h"

#include "chooser/dispatch.h"
#include "chooser/exit_path.h"
#include "chooser/locations.h"
#include "common/menu_error_screen.h"
#include "console/files.h"

namespace chooser {

namespace {

// A menu file without lines would give a menu with nothing to choose; the
// content author learns what to mend, and a key reads the file again.
constexpr std::string_view kEmptyMenuFile =
    "The menu file MENUDAT is empty: it must hold one to ten entries.";

// Repeats until MENUDAT gives at least one entry. Read failures are retried inside withRetry,
// whereas an empty file reads without failure and needs its own message.
void readMenu(ChooserState& state) {
    for (;;) {
        withRetry(state.onError, location::kReadMenuFile, [&] {
            // Start each try from an empty menu. A read that failed at the eleventh line has
            // already added ten entries, and the next try would add to them.
            state.menu = proctor::MenuScreen{};
            readMenuEntries(state.menu);
        });
        if (state.menu.entryCount() > 0) break;
        showMenuError(state.console, proctor::MenuErrorVariant::Full, kEmptyMenuFile,
                      std::string(kEmptyMenuFile));
    }
    // Comes after the loop because each new try replaces the whole menu, title included.
    state.menu.title = withRetry(state.onError, location::kReadTitle, readMenuTitle);
}

}  // namespace

void readMenuEntries(proctor::MenuScreen& menu) {
    proctor::TextReader reader("MENUDAT");
    while (!reader.atEnd()) menu.addEntry(reader.readLine());
    reader.close();
}

std::string readMenuTitle() {
    proctor::TextReader reader("TITLE");
    std::string title = reader.readLine();
    reader.close();
    return title;
}

// The parameters are read before the error handler exists, so a failure there ends the program
// without an error screen.
void run(Console& console) {
    ChooserState state(console);
    state.parms = proctor::readInstallationParameters();
    proctor::openTestSession(state.parms);
    console.showCursor(false);
    state.onError = proctor::menuErrorHandler(console, proctor::MenuErrorVariant::Full);
    proctor::setUpMenuKeys(console);
    readMenu(state);

    const std::optional<int> entry = proctor::runMenuScreen(console, state.menu);
    // leavePackage does not return, so the entry is dereferenced only when one was chosen.
    if (!entry) leavePackage(state);
    dispatchEntry(state, *entry);
}

}  // namespace chooser
