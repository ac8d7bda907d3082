// SPDX-License-Identifier: MIT
// Runs every scenario folder beside this file through the real programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tests/scenarios/scenario.h"

namespace {

namespace fs = std::filesystem;

// Empty when `dir` is missing or holds no scenario.
std::vector<std::string> scenarioFolders(const fs::path& dir) {
    std::vector<std::string> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        if (entry.is_directory() && fs::exists(entry.path() / "expect")) {
            folders.push_back(entry.path().string());
        }
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

class ScenarioTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioTest, Holds) {
    const scenarios::Result result =
        scenarios::runScenario(GetParam(), PROCTOR_BIN, SAMPLE_DATA_DIR);
    for (const std::string& message : result.messages) ADD_FAILURE() << message;
}

// A run that finds no scenario would check nothing and pass.
TEST(ScenarioFolder, HoldsScenarios) {
    EXPECT_FALSE(scenarioFolders(SCENARIO_DIR).empty()) << SCENARIO_DIR << " holds no scenario";
}

bool anyHolds(const std::vector<std::string>& messages, const std::string& text) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

// A runner that passed a wrong expectation would make every scenario
// worthless: each wrong check of this folder must be reported, the one
// right check must not.
TEST(ScenarioRunner, ReportsEveryCheckThatDoesNotHold) {
    const scenarios::Result result = scenarios::runScenario(
        std::string(SCENARIO_DIR) + "/runner_checks/failing", PROCTOR_BIN, SAMPLE_DATA_DIR);
    EXPECT_FALSE(result.passed);
    const std::vector<std::string>& m = result.messages;
    EXPECT_TRUE(anyHolds(m, "exit status 0, expected 1"));
    EXPECT_TRUE(anyHolds(m, "programs ran: BANKRSET\nexpected:     BANKRSET CHOOSER"));
    EXPECT_TRUE(anyHolds(m, "expect:7: driveA/BANKIDX.1 differs from byte 8 (line 2;"));
    EXPECT_TRUE(anyHolds(m, " 6 \\r\\n\n"));  // the expected bytes, CR and LF shown
    EXPECT_TRUE(anyHolds(m, "expect:8: driveA/BANKIDX.1 exists"));
    EXPECT_TRUE(anyHolds(m, "expect:10: text at 1,1 is"));
    // The frame is shown with the row marked and the wanted text under it.
    EXPECT_TRUE(anyHolds(m, "> 1|INIT drill IDX FILES"));
    EXPECT_TRUE(anyHolds(m, "\nwantINIT drill IDX FILES: INSERT ZOR DISK INTO DRIVE 2.\n"));
    EXPECT_TRUE(anyHolds(m, "expect:11: colours at 1,1 is \"7\", expected \"f\""));
    EXPECT_TRUE(anyHolds(m, "expect:12: no frame 9 (2 frames)"));
    EXPECT_TRUE(anyHolds(m, "expect:13: unknown statement bogus"));
    EXPECT_TRUE(anyHolds(m, "expect:16: the run created: nothing"));
    EXPECT_FALSE(anyHolds(m, "expect:15:"));
    ASSERT_FALSE(m.empty());
    const std::string kept = "work directory kept: ";
    ASSERT_EQ(m.back().rfind(kept, 0), 0u);
    fs::remove_all(m.back().substr(kept.size()));
}

INSTANTIATE_TEST_SUITE_P(All, ScenarioTest, ::testing::ValuesIn(scenarioFolders(SCENARIO_DIR)),
                         [](const auto& folder) {
                             std::string name = fs::path(folder.param).filename().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
