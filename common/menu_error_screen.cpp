// SPDX-License-Identifier: MIT
#include "common/menu_error_screen.h"

#include <utility>

#include "console/keys.h"

namespace proctor {

namespace {

// Shows a failure as an error screen and waits for a key. The handler built at the end picks a
// message by failure number and passes the failure's own text along as the report. The full
// variant clears the screen first and lets Esc end the program; the overlay draws over what is
// there and returns on any key.
constexpr std::string_view kUnanticipated =
    "Unanticipated system error. Call ZOR hotline listed in manual.";
constexpr std::string_view kWriteProtected = "Disk write-protected. Please remove tab.";
constexpr std::string_view kBadDisk = "Bad disk or disk drive. Please call ZOR hotline.";
constexpr std::string_view kTitle = "SYSTEM ERROR!";
constexpr std::string_view kFullPrompt = "Press any key... or <ESC> to exit.";
constexpr std::string_view kOverlayPrompt = "Press any key...";

constexpr int kTitleRow = 14;
constexpr int kTitleColumn = 27;
constexpr int kMessageRow = 16;
constexpr int kMessageColumn = 4;
constexpr int kPromptRow = 19;
constexpr int kPromptColumn = 3;

constexpr int kErrorToneHz = 145;
constexpr int kErrorToneTicks = 5;

}  // namespace

std::string_view menuErrorMessage(int failureNumber) {
    switch (failureNumber) {
        case err::kPermissionDenied:
            return kWriteProtected;
        case err::kDeviceTimeout:
        case err::kDeviceFault:
        case err::kDeviceIo:
        case err::kDeviceUnavailable:
        case err::kDiskNotReady:
        case err::kMediaError:
            return kBadDisk;
        default:
            return kUnanticipated;
    }
}

// The report is used only when Esc leaves the full screen; otherwise it is dropped.
void showMenuError(Console& console, MenuErrorVariant variant, std::string_view message,
                   std::string report) {
    const bool full = variant == MenuErrorVariant::Full;
    if (full) console.clearScreen();
    console.setColour(15);
    console.moveCursor(kTitleRow, kTitleColumn);
    console.writeLine(kTitle);
    console.writeAt(kMessageRow, kMessageColumn, message);
    if (full) {
        console.playTone(kErrorToneHz, kErrorToneTicks);
    } else {
        console.beep();
    }
    console.moveCursor(kPromptRow, kPromptColumn);
    console.writeLine(full ? kFullPrompt : kOverlayPrompt);

    // The key is read before the variant is tested, so the overlay waits too; with the operands
    // swapped it would return at once.
    if (console.waitKey() == keys::kEsc && full) {
        console.clearScreen();
        // The screen says nothing a script or a teacher could read later.
        console.endProgram(1, std::move(report));
    }
    // Without this, later text would keep the bright 15 set for the message.
    console.setColour(7);
}

ErrorHandler menuErrorHandler(Console& console, MenuErrorVariant variant) {
    // The console is captured by reference and must outlive the handler.
    return [&console, variant](const Failure& failure, int) {
        showMenuError(console, variant, menuErrorMessage(failure.number()), failure.what());
    };
}

}  // namespace proctor
