// SPDX-License-Identifier: MIT
#include "chooser/exit_path.h"

#include <string>

#include "chooser/locations.h"

namespace chooser {

namespace {

struct FunctionKeyString {
    int key;
    std::string_view text;
};

// The strings the shell outside the package expects; set in this order.
constexpr FunctionKeyString kShellKeys[] = {
    {1, "LIST "},
    {2, "RUN\r"},
    {4, "SAVE\""},
    {3, "LOAD\""},
};

constexpr std::string_view kExitPrefix = "ZOR'";
constexpr std::string_view kExitSuffix = " exited.";

}  // namespace

void showExitMessage(ChooserState& state) {
    Console& c = state.console;
    c.clearScreen();
    c.writeLine(std::string(kExitPrefix) + state.parms.packageTitle + std::string(kExitSuffix));
    c.writeLine("");
    c.endProgram(0);
}

void leavePackage(ChooserState& state) {
    for (const FunctionKeyString& shellKey : kShellKeys) {
        state.console.setFunctionKey(shellKey.key, std::string(shellKey.text));
    }
    state.onError = [&state](const proctor::Failure&, int) { showExitMessage(state); };
    withRetry(state.onError, location::kStartTopShelf,
              [&] { state.console.leavePackageFor("TOPSHELF"); });
    // leavePackageFor never comes back; were it to, the package still ends here.
    showExitMessage(state);
}

}  // namespace chooser
