// SPDX-License-Identifier: MIT
#include "splash/splash.h"

#include "splash/splash_state.h"
#include "splash/text_screen.h"

namespace splash {

namespace {

// About 1.1 seconds each: long enough to take the screen in.
constexpr long kScreenPause = 11000;

// The console is always the 25 x 80 colour text screen; what is left to set
// up is the cursor and the colour, whatever the previous program left.
void prepareTextScreen(proctor::Console& console) {
    console.showCursor(false);
    console.setColour(7);
}

}  // namespace

void run(proctor::Console& console) {
    SplashState state;
    prepareTextScreen(console);
    console.clearScreen();

    readTextTable("LOGO", state.logo);
    showTextTable(console, state.logo);
    console.pause(kScreenPause);

    // Read while the logo is still showing.
    readTextTable("COPYRITE", state.notice);
    console.setColour(15);
    console.clearScreen();
    showTextTable(console, state.notice);
    console.pause(kScreenPause);

    console.runProgram("CHOOSER");
}

}  // namespace splash
