// SPDX-License-Identifier: MIT
#pragma once
// A test installation for CHOOSER: PARMS.TXT, MENUDAT and TITLE in a fresh
// current directory, the data files under DATA\, and a way to run the
// program on a key script.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chooser/start_up.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_console.h"
#include "tests/support/test_files.h"

namespace chooser::testing {

using proctor::testing::Outcome;

using proctor::testing::padded;
using proctor::testing::rowOf;

// Sets up a small installation before each test, runs the program against it on scripted keys and
// hands back what the console held at the end. SetUp writes a default set of files; a test
// replaces those it cares about through the write helpers, then calls runChooser. The results are
// copied into ChooserRun because the console lasts only as long as that call.
struct ChooserRun {
    Outcome outcome;
    proctor::Screen screen;
    std::vector<std::string> sounds;
    std::array<std::string, 10> functionKeys;
    double seconds = 0;
};

class ChooserTest : public ::testing::Test {
  public:
    static constexpr const char* kTitle = "SAMPLE PRACTICE TEST";
    static constexpr const char* kPackageTitle = "SAMPLE TEST";

    void SetUp() override {
        dir = proctor::testing::makeTempDir();
        data = dir + "/DATA";
        // Has to exist before writeData puts a file in it.
        std::filesystem::create_directory(data);
        writeParms(3, 12);
        writeMenu({"Take the test", "View the reports", "Erase the results"});
        // Written by a relative path, like PARMS.TXT and MENUDAT, so these rely on the current
        // directory, while data files go through the path in data.
        proctor::testing::writeFile("TITLE", proctor::testing::dosText({kTitle, "ignored"}));
        // The first number is the next section: 1 is not above the 3 sections written earlier, so
        // the test counts as not completed.
        writeData("SECT.NUM", " 1 \r\n 0 \r\n");
    }

    // Label lines alternate with values, and the section count decides how many name lines follow:
    // writeParms(3, 12) writes 3, then Section 1 to Section 3, then 12.
    void writeParms(int sections, int categories) {
        std::string text = "Package title\r\n" + std::string(kPackageTitle) +
                           "\r\nNumber of sections\r\n" + std::to_string(sections) +
                           "\r\nSection names\r\n";
        for (int s = 1; s <= sections; ++s) text += "Section " + std::to_string(s) + "\r\n";
        text +=
            "Number of categories\r\n" + std::to_string(categories) + "\r\nData path\r\nDATA\\\r\n";
        proctor::testing::writeFile("PARMS.TXT", text);
    }

    void writeMenu(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        proctor::testing::writeFile("MENUDAT", text);
    }

    void writeData(const std::string& name, const std::string& bytes) {
        proctor::testing::writeFile(data + "/" + name, bytes);
    }
    std::string readData(const std::string& name) {
        return proctor::testing::readFile(data + "/" + name);
    }

    // Runs CHOOSER on `script`; `onKey` runs as each key is taken, with
    // the console as it stands then.
    ChooserRun runChooser(
        std::string_view script, std::vector<std::string> missing = {},
        std::function<void(const proctor::ScriptToken&, proctor::Console&)> onKey = {}) {
        auto console = proctor::testing::makeTestConsole(script, "CHOOSER", std::move(missing));
        proctor::Console& c = *console;
        // The hook refers to onKey and c, which both live until this function returns. An empty
        // onKey installs no hook, since calling an empty std::function throws.
        if (onKey) console.backend->setKeyHook([&](const proctor::ScriptToken& t) { onKey(t, c); });
        ChooserRun run;
        run.outcome = proctor::testing::runToEnd(c, chooser::run);
        run.screen = c.screen();
        run.sounds = console.backend->soundLog();
        run.functionKeys = c.functionKeys();
        // The backend's clock reading after the run, not a difference from a start time.
        run.seconds = console.backend->now();
        return run;
    }

    std::string dir;
    std::string data;
};

}  // namespace chooser::testing
