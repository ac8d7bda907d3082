// SPDX-License-Identifier: MIT
// Every form of the report, byte for byte, for a small class whose files lie
// in the source tree: a student as taken, one whose names are in lower case
// and who has no history, one with a results file cut short, one with a
// SECT.NUM that names no section and a damaged history. The expected bytes
// were written by the tool before its reading was made faster; only the
// day of the report is put in at run time.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tools/results/class_fixture.h"

namespace results {
namespace {

namespace fs = std::filesystem;

std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string withDate(std::string text, const std::string& date) {
    const std::string mark = "@DATE@";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
        text.replace(at, mark.size(), date);
    return text;
}

struct Form {
    const char* expected;  // the file under exact_expected/
    std::vector<std::string> options;
};

TEST(ExactOutput, EveryFormByteForByte) {
    // A copy, so that nothing the reading might do touches the source tree.
    const std::string dir = proctor::testing::makeTempDir(false);
    fs::copy(RESULTS_EXACT_DIR "/exact", dir + "/class", fs::copy_options::recursive);
    const std::string expectedDir = RESULTS_EXACT_DIR "/exact_expected/";
    // A name with a terminal's escape, which text shows as an escape.
    const std::string escaped = "ada\x1b[2J";
    const std::vector<Form> forms = {
        {"text.txt", {"--format", "text", "--name", escaped}},
        {"csv.csv", {"--format", "csv"}},
        {"by-topic.csv", {"--by-topic"}},
        {"json.json", {"--format", "json"}},
        {"html.html", {"--format", "html"}},
        {"items.txt", {"--items", "--name", escaped}},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.expected);
        std::vector<std::string> arguments = form.options;
        for (const char* student : {"ada", "ben", "cy", "dan"}) arguments.push_back(student);
        const std::string date = today();
        const testing::ProcessResult run =
            testing::runProcess(testing::programPath("proctor-results"), arguments, dir + "/class");
        const std::string path = expectedDir + form.expected;
        EXPECT_EQ(run.out, withDate(proctor::testing::readFile(path), date));
        EXPECT_EQ(run.err, proctor::testing::readFile(path + ".stderr"));
        EXPECT_EQ(std::to_string(run.status) + "\n", proctor::testing::readFile(path + ".status"));
    }
}

}  // namespace
}  // namespace results
