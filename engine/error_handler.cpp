// SPDX-License-Identifier: MIT
#include "engine/error_handler.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "console/keys.h"
#include "engine/clock.h"
#include "engine/message_windows.h"

namespace examrun {

namespace {

constexpr const char* kUnanticipated = "Unanticipated error:";

struct ErrorMessage {
    std::initializer_list<int> numbers;
    const char* line1;
    const char* line2;
};

namespace err = proctor::err;

const ErrorMessage kMessages[] = {
    {{err::kDeviceTimeout, err::kDeviceFault}, "Strange. It seems that no drive is present.", ""},
    {{err::kPermissionDenied},
     "Disk is write-protected. Remove write-protect tab.",
     "Press any key to continue..."},
    {{err::kDiskNotReady}, "Please insert a disk in the disk drive.", "Press any key to continue."},
    {{err::kMediaError, err::kDeviceIo},
     "Sorry. Your disk appears to be bad.",
     "Please call ZOR hotline listed in manual."},
    {{err::kPathFileAccess, err::kPathNotFound, err::kFileNotFound},
     "Wrong disk in drive.",
     "Please insert the correct disk."},
};

constexpr const char* kBoxTitle = " SYSTEM ERROR ";
constexpr const char* kReportStart = "Error #";
constexpr const char* kReportAt = "at line #";
constexpr const char* kReportEnd = "- Call ZOR hotline listed in manual.";
constexpr const char* kExitPrompt = "Press <ESC> to exit system.";
constexpr const char* kExited = "exited.";

}  // namespace

void handleRuntimeError(RunState& state, const proctor::Failure& failure, int location) {
    Console& console = state.console;
    std::string line1 = kUnanticipated;
    std::string line2;
    for (const ErrorMessage& message : kMessages) {
        if (std::find(message.numbers.begin(), message.numbers.end(), failure.number()) !=
            message.numbers.end()) {
            line1 = message.line1;
            line2 = message.line2;
        }
    }

    // The box is never silent, whatever the student chose for sound.
    playErrorTone(state);
    // Time spent on the box is not the item's.
    ClockPause pause(state);
    MessageWindow box(state);
    console.setColour(12);
    console.writeAt(15, 30, kBoxTitle);
    console.setColour(15);
    console.moveCursor(17, 3);
    console.writeLine(line1);
    console.moveCursor(18, 3);
    console.writeLine(line2);
    console.setColour(7);
    if (line1 == kUnanticipated) {
        console.moveCursor(18, 3);
        console.writeText(kReportStart);
        console.writeNumber(failure.number());
        console.writeText(kReportAt);
        console.writeNumber(location);
        console.writeLine(kReportEnd);
    }
    console.moveCursor(20, 3);
    console.writeLine(kExitPrompt);

    if (console.waitKey() == proctor::keys::kEsc) {
        // The windows go with the screen: none is to bring its cells back
        // as the program ends.
        state.windows.stack.forgetAll();
        console.clearScreen();
        console.writeLine(state.parms.packageTitle + kExited);
        console.writeLine();
        // The screen is gone with the program: the failure is kept on
        // standard error, and the status tells a script the test failed.
        console.endProgram(1, failure.what());
    }
}

void armErrorHandler(RunState& state) {
    state.errorHandler = [&state](const proctor::Failure& failure, int location) {
        handleRuntimeError(state, failure, location);
    };
}

}  // namespace examrun
