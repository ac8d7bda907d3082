// SPDX-License-Identifier: MIT
// proctor serve in a real browser: headless Chromium signs in on the page,
// takes a section with the keys of a scenario, and reads xterm.js's screen,
// which must be the headless console's cell by cell; the files the test
// writes must be the same byte for byte. Then a class of thirty at once,
// and the teacher's page.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "console/key_script.h"
#include "tests/support/test_files.h"
#include "tools/serve/chromium_driver.h"
#include "tools/serve/served_class.h"

namespace serve::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstallHint =
    "headless Chromium is needed for this test: install Debian's chromium "
    "(apt-get install chromium) or set PROCTOR_CHROMIUM to the browser's path";

struct Frame {
    std::vector<std::string> text;          // 25 rows, UTF-8
    std::vector<std::vector<int>> colours;  // 25 x 80 colour numbers
};

// The last frame of a headless console's transcript.
Frame lastFrame(const std::string& transcript) {
    const size_t start = transcript.rfind("== ");
    std::istringstream lines(transcript.substr(start));
    std::string line;
    std::getline(lines, line);  // the frame's heading
    Frame frame;
    for (int row = 0; row < 25 && std::getline(lines, line); ++row) frame.text.push_back(line);
    for (int row = 0; row < 25 && std::getline(lines, line); ++row) {
        std::vector<int> colours;
        for (const char c : line) colours.push_back(c <= '9' ? c - '0' : c - 'a' + 10);
        frame.colours.push_back(colours);
    }
    return frame;
}

// xterm.js's screen as the same frame: the page's SGR colours turned back
// into the PC's numbers (blue-green-red, bright, blinking).
constexpr const char* kReadScreen = R"((() => {
  const pcOfSgr = [0, 4, 2, 6, 1, 5, 3, 7];
  const buffer = term.buffer.active;
  const text = [], colours = [];
  for (let y = 0; y < 25; ++y) {
    const line = buffer.getLine(y);
    let row = '';
    const numbers = [];
    for (let x = 0; x < 80; ++x) {
      const cell = line.getCell(x);
      row += cell.getChars() || ' ';
      const fg = cell.getFgColor() < 0 ? 7 : cell.getFgColor();
      numbers.push(pcOfSgr[fg & 7] | (fg & 8) | (cell.isBlink() ? 16 : 0));
    }
    text.push(row);
    colours.push(numbers);
  }
  return {text, colours};
})())";

Frame browserFrame(Chromium& browser, const std::string& tab) {
    const nlohmann::json screen = browser.evaluate(tab, kReadScreen);
    Frame frame;
    for (const auto& row : screen["text"]) frame.text.push_back(row.get<std::string>());
    for (const auto& row : screen["colours"]) frame.colours.push_back(row.get<std::vector<int>>());
    return frame;
}

// Text row by row; colours wherever a character shows (a blank looks the
// same in any colour, and the terminal draws it so).
std::string shown(const Frame& frame) {
    std::string text;
    for (const std::string& row : frame.text) text += "|" + row + "|\n";
    return text;
}

void expectSameScreen(const Frame& browser, const Frame& headless) {
    ASSERT_EQ(browser.text.size(), 25u);
    ASSERT_EQ(headless.text.size(), 25u);
    SCOPED_TRACE("the page:\n" + shown(browser) + "the headless console:\n" + shown(headless));
    for (size_t row = 0; row < 25; ++row) {
        // The headless frame keeps trailing blanks; so does the page's row.
        EXPECT_EQ(browser.text[row], headless.text[row]) << "row " << row + 1;
        std::u32string chars;
        size_t column = 0;
        for (size_t i = 0; i < headless.text[row].size() && column < 80; ++column) {
            const unsigned char lead = static_cast<unsigned char>(headless.text[row][i]);
            const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
            const bool blank = headless.text[row][i] == ' ';
            i += length;
            if (blank) continue;
            EXPECT_EQ(browser.colours[row][column], headless.colours[row][column])
                << "colour at row " << row + 1 << ", column " << column + 1;
        }
    }
}

std::vector<proctor::ScriptToken> scriptOf(const std::string& text) {
    return proctor::parseKeyScript(text, "keys");
}

class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = findChromium();
        if (program_.empty()) GTEST_FAIL() << kInstallHint;
        profile_ = proctor::testing::makeTempDir(false);
    }

    // Signs `student` in on `tab`, a tab of the page.
    void signIn(Chromium& browser, const ServedClass& served, const std::string& tab,
                const std::string& student) {
        EXPECT_TRUE(
            browser.waitFor(tab, "document.readyState === 'complete' && window.Terminal", 20));
        const nlohmann::json name = student;
        const nlohmann::json password = served.password(student);
        browser.evaluate(
            tab, "document.querySelector('[name=name]').value = " + name.dump() +
                     "; document.querySelector('[name=password]').value = " + password.dump() +
                     "; document.getElementById('signin').requestSubmit(); true");
    }

    static constexpr const char* kMenuShown =
        "window.term && term.buffer.active.getLine(6).translateToString()"
        ".includes('Take the next section')";

    // Waits until the page has had nothing from the server for a while,
    // so each key meets the screen that the headless console's would (and
    // an Esc is not read with the next key as one sequence).
    static void waitForQuiet(Chromium& browser, const std::vector<std::string>& tabs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const std::string& tab : tabs) {
            browser.waitFor(tab,
                            "performance.now() - Math.max(window.lastOutput || 0, "
                            "window.soundUntil || 0) > 150",
                            20);
        }
    }

    std::string program_;
    std::string profile_;
};

TEST_F(BrowserTest, ASectionTakenInThePageIsTheHeadlessConsolesCellForCellAndByteForByte) {
    ServedClass served({"ann", "reference"});
    // The scenario's keys: section 1 in Test mode, left through the quit
    // dialog to its summary, which the last key saves.
    const std::string source = std::getenv("PROCTOR_SOURCE_DIR");
    const std::string keys =
        proctor::testing::readFile(source + "/tests/scenarios/abandon_and_retake/keys");
    const std::string toSummary = keys.substr(0, keys.find("<Enter>                  # summary"));
    const std::string saved = toSummary + "<Enter>\n";

    // The headless console, on the same test: the summary's frame, then the files.
    const std::string reference = served.classDir() + "/reference";
    proctor::testing::writeFile(served.root() + "/summary.keys", toSummary);
    proctor::testing::writeFile(served.root() + "/saved.keys", saved);
    ASSERT_EQ(runProgram(builtProgram("proctor"), {reference}, served.root(), "",
                         {"PROCTOR_KEYS=" + served.root() + "/summary.keys",
                          "PROCTOR_TRANSCRIPT=" + served.root() + "/summary.txt"})
                  .status,
              3)
        << "the headless run stops when its keys run out";
    // The summary's run saved nothing; the second run, from the same start, saves.
    ASSERT_EQ(runProgram(builtProgram("proctor"), {reference}, served.root(), "",
                         {"PROCTOR_KEYS=" + served.root() + "/saved.keys"})
                  .status,
              3);
    const Frame headlessSummary =
        lastFrame(proctor::testing::readFile(served.root() + "/summary.txt"));

    Chromium browser(program_, profile_);
    const std::string tab = browser.openTab(served.url());
    signIn(browser, served, tab, "ann");
    ASSERT_TRUE(browser.waitFor(tab, kMenuShown, 30)) << served.log();
    for (const proctor::ScriptToken& token : scriptOf(toSummary)) {
        waitForQuiet(browser, {tab});
        browser.press(tab, token);
    }
    waitForQuiet(browser, {tab});
    expectSameScreen(browserFrame(browser, tab), headlessSummary);
    // The page as a student sees it, for the README (doc/serve-page.png).
    const std::string png =
        browser.call("Page.captureScreenshot", {{"format", "png"}}, tab)["data"];
    proctor::testing::writeFile(std::string(SERVE_SCREENSHOT_DIR) + "/serve-page.png.base64", png);
    EXPECT_NE(browser.evaluate(tab, "JSON.stringify(window.tones)").get<std::string>(), "[]")
        << "the quit dialog's beep and the warnings' tones reach the page";

    browser.press(tab, scriptOf("<Enter>")[0]);
    ASSERT_TRUE(browser.waitFor(
        tab, "term.buffer.active.getLine(4).translateToString().includes('in which mode?')", 20));
    for (const char* file : {"SECT.NUM", "SECTIDX.1", "SECTRES.1"}) {
        const std::string written = proctor::testing::readFile(served.classDir() + "/ann/" + file);
        EXPECT_EQ(written, proctor::testing::readFile(reference + "/" + file)) << file;
        EXPECT_EQ(written, proctor::testing::readFile(
                               source + "/tests/scenarios/abandon_and_retake/expected/" + file))
            << file;
    }
}

// A class of thirty signs in at once, each takes section 1 (one answer,
// then out through the quit dialog and the warning, the summary saved),
// and the teacher's page lists them all, then gives the class report.
TEST_F(BrowserTest, AClassOfThirtyAtOnceAndTheTeachersPage) {
    std::vector<std::string> names;
    for (int i = 1; i <= 30; ++i) names.push_back("student" + std::to_string(100 + i));
    ServedClass served(names);
    Chromium browser(program_, profile_);
    std::vector<std::string> tabs;
    for (size_t i = 0; i < names.size(); ++i) tabs.push_back(browser.openTab(served.url()));
    for (size_t i = 0; i < names.size(); ++i) signIn(browser, served, tabs[i], names[i]);
    for (size_t i = 0; i < tabs.size(); ++i)
        ASSERT_TRUE(browser.waitFor(tabs[i], kMenuShown, 60)) << names[i] << "\n" << served.log();
    for (const proctor::ScriptToken& token :
         scriptOf("<Enter> 1 <Space> D <Enter> <Esc> y y <Enter>")) {
        waitForQuiet(browser, tabs);
        for (const std::string& tab : tabs) browser.press(tab, token);
    }
    for (size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_TRUE(browser.waitFor(
            tabs[i], "term.buffer.active.getLine(4).translateToString().includes('in which mode?')",
            30))
            << names[i];
        EXPECT_EQ(proctor::testing::readFile(served.classDir() + "/" + names[i] + "/SECT.NUM"),
                  " 1 \r\n 0 \r\n")
            << names[i];
    }

    const std::string teacher = browser.openTab(served.url("/teacher"));
    ASSERT_TRUE(
        browser.waitFor(teacher, "document.readyState === 'complete' && document.forms[0]", 20));
    const nlohmann::json password = ServedClass::kTeacherPassword;
    browser.evaluate(teacher, "document.querySelector('[name=password]').value = " +
                                  password.dump() + "; document.forms[0].requestSubmit(); true");
    ASSERT_TRUE(browser.waitFor(teacher, "document.getElementById('signed-in')", 20));
    const nlohmann::json rows = browser.evaluate(
        teacher,
        "[...document.querySelectorAll('#signed-in tbody tr')].map(r => "
        "[r.cells[0].textContent, r.cells[1].textContent, r.cells[2].textContent])");
    ASSERT_EQ(rows.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(rows[i][0], names[i]);
        EXPECT_EQ(rows[i][1], "2 (section 1 saved)");
        EXPECT_EQ(rows[i][2], "taking the test");
    }
    browser.call("Page.navigate", {{"url", served.url("/teacher/report")}}, teacher);
    ASSERT_TRUE(browser.waitFor(teacher, "document.querySelector('table.class-table')", 30));
    const nlohmann::json reported =
        browser.evaluate(teacher,
                         "[...document.querySelector('table.class-table').tBodies[0].rows]"
                         ".map(r => r.cells[0].textContent.trim())");
    EXPECT_EQ(reported.size(), names.size());
    for (const std::string& name : names) {
        EXPECT_NE(std::find(reported.begin(), reported.end(), name), reported.end()) << name;
    }
}

}  // namespace
}  // namespace serve::testing
