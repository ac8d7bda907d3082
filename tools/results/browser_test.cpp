// The HTML page in a real browser: headless Chromium renders the report
// and a measuring script reads back the table's cells, the topic grid and
// the bars' heights, which must match the class's data.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/test_files.h"
#include "tools/results/class_fixture.h"

namespace results {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kInstallHint =
    "headless Chromium is needed for this test: install Debian's chromium "
    "(apt-get install chromium) or set PROCTOR_CHROMIUM to the browser's path";

// Added to a copy of the report only: the page itself has no script.
constexpr const char* kMeasure = R"(<script>
window.addEventListener('load', () => {
  const texts = row => [...row.cells].map(c => c.textContent.trim());
  const box = e => e.getBoundingClientRect();
  const lines = [...document.querySelectorAll('svg.chart line')].map(l => box(l).top);
  const m = {
    table: [...document.querySelectorAll('table.class-table tbody tr')].map(texts),
    grid: [...document.querySelectorAll('table.topic-grid tr')].map(texts),
    scaleTop: Math.min(...lines), scaleBottom: Math.max(...lines),
    bars: [...document.querySelectorAll('svg.chart rect.bar')].map(r => ({
      student: r.dataset.student, section: Number(r.dataset.section),
      height: box(r).height, bottom: box(r).bottom})),
  };
  const out = document.createElement('pre');
  out.id = 'measured';
  out.textContent = encodeURIComponent(JSON.stringify(m));
  document.body.appendChild(out);
});
</script>
)";

std::string findChromium() {
    if (const char* set = std::getenv("PROCTOR_CHROMIUM"); set != nullptr && *set != '\0')
        return access(set, X_OK) == 0 ? set : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
            if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
        }
        start = end + 1;
    }
    return {};
}

// The flags that keep a headless run to itself: no network of its own, no
// profile but a fresh empty one.
std::vector<std::string> chromiumFlags(const std::string& profile) {
    std::vector<std::string> flags = {"--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + profile,
                                      "--hide-scrollbars"};
    // Chromium's sandbox refuses to start as root.
    if (geteuid() == 0) flags.push_back("--no-sandbox");
    return flags;
}

std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

class BrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chromium_ = findChromium();
        if (chromium_.empty()) FAIL() << kInstallHint;
        const testing::ClassDirectories& dirs = testing::classWithDee();
        work_ = proctor::testing::makeTempDir(false);
        report_ = work_ + "/class.html";
        const testing::ProcessResult made = testing::runProcess(
            testing::programPath("proctor-results"),
            {"--format", "html", "-o", report_, "--name", "Ada & <Co>", "ada", "ben", "cy", "dee"},
            dirs.root);
        ASSERT_EQ(made.status, 1) << made.err;  // cy's results file is damaged
    }

    testing::ProcessResult runChromium(std::vector<std::string> arguments) {
        std::vector<std::string> all = chromiumFlags(work_ + "/profile-" + std::to_string(runs_++));
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testing::runProcess(chromium_, all, work_);
    }

    nlohmann::json measure() {
        std::string page = proctor::testing::readFile(report_);
        page.insert(page.rfind("</body>"), kMeasure);
        proctor::testing::writeFile(work_ + "/harness.html", page);
        const testing::ProcessResult run =
            runChromium({"--allow-file-access-from-files", "--virtual-time-budget=5000",
                         "--dump-dom", "file://" + work_ + "/harness.html"});
        const std::string open = "<pre id=\"measured\">";
        const size_t start = run.out.find(open);
        if (run.status != 0 || start == std::string::npos)
            throw std::runtime_error("chromium gave no measurements (status " +
                                     std::to_string(run.status) + "): " + run.err);
        const size_t end = run.out.find("</pre>", start);
        return nlohmann::json::parse(
            percentDecoded(run.out.substr(start + open.size(), end - start - open.size())));
    }

    std::string chromium_;
    std::string work_;
    std::string report_;
    int runs_ = 0;
};

TEST_F(BrowserTest, RenderedTableGridAndBarsMatchTheData) {
    const nlohmann::json m = measure();
    const std::string n = "–";  // no figure
    const Rows table = {
        {"Ada & <Co>", "1", "Number and Algebra", "14", "13", "9", "69%", "0:05", "Test",
         "complete"},
        {"Ada & <Co>", "2", "Critical Reading", "14", n, n, n, n, n, "not taken"},
        {"Ada & <Co>", "3", "Data Interpretation", "14", n, n, n, n, n, "not taken"},
        {"ben", "1", "Number and Algebra", "14", n, n, n, n, n, "not taken"},
        {"ben", "2", "Critical Reading", "14", n, n, n, n, n, "not taken"},
        {"ben", "3", "Data Interpretation", "14", n, n, n, n, n, "not taken"},
        {"cy", "1", "Number and Algebra", "14", n, n, n, n, n, "damaged"},
        {"cy", "2", "Critical Reading", "14", n, n, n, n, n, "not taken"},
        {"cy", "3", "Data Interpretation", "14", n, n, n, n, n, "not taken"},
        {"dee", "1", "Number and Algebra", "14", "14", "14", "100%", "0:00", "Test", "complete"},
        {"dee", "2", "Critical Reading", "14", "14", "12", "85%", "0:00", "Test", "complete"},
        {"dee", "3", "Data Interpretation", "14", n, n, n, n, n, "not taken"},
    };
    EXPECT_EQ(m["table"].get<Rows>(), table);

    // Weakest first over the class, ties in category order: Ada's 1 of 3
    // in topic 4 pools with Dee's 3 of 3 to 4 of 6, level with the 67 % of
    // Dee's 2 of 3 in topic 6 alone.
    const Rows grid = {
        {"Student", "Exponents and Polynomials", "Main Idea and Purpose", "Word Problems",
         "Fractions & Décimals <1>", "Percents and Proportions", "Details and Inference",
         "Equations and Inequalities", "Vocabulary in Context"},
        {"Ada & <Co>", "33%", n, "50%", "67%", "67%", n, "100%", n},
        {"ben", n, n, n, n, n, n, n, n},
        {"cy", n, n, n, n, n, n, n, n},
        {"dee", "100%", "67%", "100%", "100%", "100%", "88%", "100%", "100%"},
        {"Class", "67%", "67%", "75%", "83%", "83%", "88%", "100%", "100%"},
    };
    EXPECT_EQ(m["grid"].get<Rows>(), grid);

    // Each bar stands on the 0 % line and is its percent of the scale.
    const double scale = m["scaleBottom"].get<double>() - m["scaleTop"].get<double>();
    EXPECT_NEAR(scale, 200.0, 1.0);
    const std::vector<std::tuple<std::string, int, int>> bars = {
        {"Ada & <Co>", 1, 69}, {"dee", 1, 100}, {"dee", 2, 85}};
    ASSERT_EQ(m["bars"].size(), bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        const auto& [student, section, percent] = bars[i];
        const nlohmann::json& bar = m["bars"][i];
        SCOPED_TRACE(student + " section " + std::to_string(section));
        EXPECT_EQ(bar["student"], student);
        EXPECT_EQ(bar["section"], section);
        EXPECT_NEAR(bar["height"].get<double>(), scale * percent / 100.0, 0.6);
        EXPECT_NEAR(bar["bottom"].get<double>(), m["scaleBottom"].get<double>(), 1.0);
    }
}

TEST_F(BrowserTest, ScreenshotOfThePage) {
    const std::string shot = std::string(RESULTS_SCREENSHOT);
    fs::remove(shot);
    const testing::ProcessResult run =
        runChromium({"--window-size=1100,1500", "--screenshot=" + shot, "file://" + report_});
    ASSERT_EQ(run.status, 0) << run.err;
    // A PNG, and not a blank one: a page of this size compresses to far more.
    const std::string png = proctor::testing::readFile(shot);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_GT(png.size(), 20000u);
}

}  // namespace
}  // namespace results
