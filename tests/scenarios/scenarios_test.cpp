// Runs every scenario folder beside this file through the real programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "tests/scenarios/scenario.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> scenarioFolders() {
    std::vector<std::string> folders;
    for (const auto& entry : fs::directory_iterator(SCENARIO_DIR)) {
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

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ScenarioTest);

INSTANTIATE_TEST_SUITE_P(All, ScenarioTest, ::testing::ValuesIn(scenarioFolders()),
                         [](const auto& info) {
                             std::string name = fs::path(info.param).filename().string();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

}  // namespace
