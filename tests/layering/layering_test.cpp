// SPDX-License-Identifier: MIT
#include "tests/layering/layering.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace proctor::layering {
namespace {

// Puts pairs of path names to includeFault without opening a file. The rows cover includes within
// a layer, down to a lower one, up to a higher one and across between neighbours, and paths that
// belong to no layer. The engine may include "engine/window_stack.h", since its row lists that
// prefix, while the window layer may not include "engine/run_state.h", since its row lists only
// the console and common. A change to the layer table should bring its pairs here.
TEST(Layering, RulesOfTheLayers) {
    const struct {
        const char* file;
        const char* included;
        bool allowed;
    } cases[] = {
        {"console/console.cpp", "console/terminal/terminal.h", true},
        {"console/terminal/renderer.cpp", "console/screen.h", true},
        {"console/files.cpp", "common/parms.h", false},
        {"console/files.cpp", "engine/run_state.h", false},
        {"common/parms.cpp", "console/files.h", true},
        {"common/parms.cpp", "reports/common/results_loader.h", false},
        {"engine/key_loop.cpp", "engine/window_stack.h", true},
        {"engine/window_stack.cpp", "engine/run_state.h", false},
        {"engine/window_stack.cpp", "console/screen.h", true},
        {"tools/proctor/main.cpp", "engine/run_state.h", false},
        {"tools/results/student_loader.cpp", "reports/common/percentages.h", true},
        {"tools/results/student_loader.cpp", "reports/tally/tally.h", false},
        {"tools/results/student_loader.cpp", "engine/run_state.h", false},
        {"chooser/main.cpp", "engine/run_state.h", false},
        {"reports/tally/tally.cpp", "reports/common/report_start.h", true},
        {"reports/tally/tally.cpp", "reports/errata/missed_page.h", false},
        {"chooser/main.cpp", "reports/common/results_loader.h", false},
        {"bankrset/bankrset.cpp", "common/parms.h", true},
        {"tools/itembank/formats/qti/qti_reader.cpp", "tools/itembank/exchange/imported_item.h",
         true},
        {"tools/itembank/formats/qti/qti_reader.cpp", "tools/itembank/formats/gift/gift_reader.h",
         false},
        {"tools/itembank/formats/gift/gift_writer.cpp", "tools/itembank/commands/commands.h",
         false},
        {"tools/itembank/shared/html_text.cpp", "tools/itembank/formats/qti/qti_reader.h", false},
        {"tools/itembank/commands/import_commands.cpp",
         "tools/itembank/formats/aiken/aiken_reader.h", true},
        {"tools/itembank/commands/commands.cpp", "tools/cli/command_line.h", true},
        {"tools/cli/command_line.cpp", "console/files.h", false},
        {"bankrset/main.cpp", "tools/cli/command_line.h", false},
        {"tests/fuzz/results_fuzz.cpp", "reports/common/results_loader.h", true},
        {"console/keys.cpp", "gtest/gtest.h", true},
        {"console/keys.cpp", "tests/support/screen_checks.h", false},
        {"console/keys_test.cpp", "tests/support/screen_checks.h", true},
        {"chooser/chooser_test_fixture.h", "tests/support/test_console.h", true},
    };
    for (const auto& c : cases) {
        // No fault means allowed, hence the negation: "gtest/gtest.h" has no layer, gives no fault
        // and so matches true. EXPECT lets the remaining pairs run after a failure, and the
        // message names the pair, which the two booleans would not.
        EXPECT_EQ(!includeFault(c.file, c.included).has_value(), c.allowed)
            << c.file << " including " << c.included;
    }
}

// The build says when a layer is crossed.
TEST(Layering, SourcesKeepToTheirLayers) {
    // The source root comes from the environment, so the test fails when it is run without that
    // variable.
    const char* root = std::getenv("PROCTOR_SOURCE_DIR");
    // ASSERT leaves the test here; a null pointer must not reach the std::string parameter of
    // layeringFaults.
    ASSERT_NE(root, nullptr);
    // Each fault is a failure of its own, so one run shows every crossing.
    for (const std::string& fault : layeringFaults(root)) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace proctor::layering
