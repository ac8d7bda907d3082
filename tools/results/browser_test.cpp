// SPDX-License-Identifier: MIT
// The HTML page in a real browser: headless Chromium renders the report
// and a measuring script reads back the table's cells, the topic grid and
// the bars' heights, which must match the class's data.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "tests/support/test_files.h"
#include "tools/results/class_fixture.h"

namespace results {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

// Compares the HTML class report, as a real browser lays it out, with the JSON report made from
// the same class directory. Before each test the fixture writes both reports. A measurement puts a
// script into a copy of the page, frames it at the wanted width and has Chromium dump the DOM,
// where the script has left its figures as percent-encoded JSON to be cut out, decoded and parsed.
// Both reports come from the same program, so the tests show that the two agree, not that the
// scores themselves are right. Screenshots are taken of pages without the script.
constexpr const char* kInstallHint =
    "headless Chromium is needed for this test: install Debian's chromium "
    "(apt-get install chromium) or set PROCTOR_CHROMIUM to the browser's path";

// Added to a copy of the report only: the page itself has no script.
constexpr const char* kMeasure = R"(<script>
window.addEventListener('load', () => {
  const texts = row => [...row.cells].map(c => c.textContent.trim());
  const box = e => e.getBoundingClientRect();
  const tables = [...document.querySelectorAll('table.class-table')];
  const widest = [...document.querySelectorAll('table.class-table td:first-child')]
      .reduce((a, c) => c.textContent.length > a.textContent.length ? c : a);
  const m = {
    title: document.title,
    heading: document.querySelector('h1').textContent,
    viewport: document.querySelector('meta[name=viewport]') !== null,
    byName: [...tables[0].tBodies[0].rows].map(texts),
    foot: [...tables[0].tFoot.rows].map(texts),
    byScore: [...tables[1].tBodies[0].rows].map(r => r.cells[0].textContent.trim()),
    legend: [...document.querySelectorAll('.legend li')].map(l => l.textContent.trim()),
    charts: [...document.querySelectorAll('figure.chart')].map(f => ({
      section: Number(f.dataset.section),
      rows: [...f.querySelectorAll('.bar-row')].map(r => {
        const bar = r.querySelector('.bar');
        const name = r.querySelector('.bar-name');
        return {name: name.textContent, value: r.querySelector('.bar-value').textContent,
                ratio: bar ? box(bar).width / box(r.querySelector('.bar-track')).width : -1,
                incomplete: bar !== null && bar.classList.contains('incomplete'),
                nameRight: box(name).right, rowRight: box(r).right,
                nameHeight: box(name).height};
      })})),
    bins: [...document.querySelectorAll('svg.histogram rect.bin')].map(r => ({
      section: Number(r.dataset.section), from: Number(r.dataset.from),
      count: Number(r.dataset.count), height: box(r).height})),
    missedFolded: [...document.querySelectorAll('details.missed')].filter(d => !d.open).length,
    longNameCell: {width: box(widest).width, height: box(widest).height},
    pageWidth: document.documentElement.scrollWidth,
    windowWidth: window.innerWidth,
    boxesWithin: [...document.querySelectorAll('.scroll')].every(
        b => box(b).right <= window.innerWidth + 1),
  };
  // Inside the frame that sets the width, the answer goes to the frame's page.
  const top = window.parent.document;
  const out = top.createElement('pre');
  out.id = 'measured';
  out.textContent = encodeURIComponent(JSON.stringify(m));
  top.body.appendChild(out);
});
</script>
)";

// The item analysis's tables as the browser lays them out.
constexpr const char* kMeasureItems = R"(<script>
window.addEventListener('load', () => {
  const box = e => e.getBoundingClientRect();
  const rows = [...document.querySelectorAll('table.items tbody tr')];
  const cells = [...document.querySelectorAll('table.items td')];
  const m = {
    rows: rows.map(r => [...r.cells].map(c => c.textContent.trim())),
    smallestFont: Math.min(...cells.map(c => parseFloat(getComputedStyle(c).fontSize))),
    rowsApart: rows.every((r, i) => i === 0 || r.parentNode !== rows[i - 1].parentNode ||
                                    box(r).top >= box(rows[i - 1]).bottom - 1),
    cellsFit: cells.every(c => c.scrollWidth <= c.clientWidth + 1),
    bold: [...document.querySelectorAll('table.items td.flags strong')].map(e => e.textContent),
    bars: [...document.querySelectorAll('svg.item-histogram')].map(
        svg => [...svg.querySelectorAll('rect')].map(r => Number(r.dataset.count))),
    boxesWithin: [...document.querySelectorAll('section.item-analysis .scroll')].every(
        b => box(b).right <= window.innerWidth + 1),
    pageWidth: document.documentElement.scrollWidth,
    windowWidth: window.innerWidth,
  };
  const top = window.parent.document;
  const out = top.createElement('pre');
  out.id = 'measured';
  out.textContent = encodeURIComponent(JSON.stringify(m));
  top.body.appendChild(out);
});
</script>
)";

// Headless Chromium's window is at least 500 pixels wide: the page is laid
// out in a frame of the width wanted (a srcdoc frame shares the page's
// origin, so the measuring script can answer to it).
std::string framed(const std::string& page, int width, int height) {
    // The parser decodes the attribute once before the frame parses it as a page, so one level of
    // escaping has to be added here. A "<" can stay as it is inside a quoted attribute.
    std::string attribute;
    for (const char c : page) {
        // Without this an escaped "&lt;" in the report would reach the frame as a real "<" and
        // start a tag. Written as "&amp;lt;", it arrives as "&lt;" again.
        if (c == '&') {
            attribute += "&amp;";
        } else if (c == '"') {
            // A bare quote would end the srcdoc attribute and cut the page off there.
            attribute += "&quot;";
        } else {
            attribute += c;
        }
    }
    // The margin and the border are zero so that the frame's inner width is exactly the width
    // asked for. The grey body shows where the window is wider than the frame.
    return "<!DOCTYPE html><html><body style=\"margin: 0; background: #ccc\"><iframe width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" style=\"border: 0; display: block; background: #fff\" srcdoc=\"" + attribute +
           "\"></iframe></body></html>\n";
}

// Returns the path of an executable browser, or an empty string, which SetUp turns into a failure
// with the install hint. The variable wins over PATH, and an empty variable counts as unset.
std::string findChromium() {
    // A variable that names something not executable gives an empty result, with no search of
    // PATH, so a mistyped path shows up instead of another browser being used unnoticed.
    if (const char* set = std::getenv("PROCTOR_CHROMIUM"); set != nullptr && *set != '\0')
        return access(set, X_OK) == 0 ? set : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        // find gives npos after the last colon, and min turns that into the end of the string, so
        // the last directory is searched too. The next start is then size + 1, which ends the
        // loop.
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        // Both names are tried in one directory before the next directory is looked at, so the
        // order of PATH counts for more than the order of the names.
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
    // The caller passes a profile directory for each run; sharing one would let an earlier run's
    // state, or its lock on the profile, affect the next.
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

// Undoes the script's encodeURIComponent byte by byte. A character of several bytes comes back
// whole because its bytes are appended in order: "%E2%80%93" becomes the three UTF-8 bytes of "–".
std::string percentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the "%", so one too near the end is copied as it stands. In
        // "%7B" i is 0 and 0 + 2 < 3 holds, so the last escape of a text is still decoded.
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            // Skips the two digits; the loop's own step passes the "%".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// GoogleTest makes a new fixture object for each test, so the work directory, the reports and the
// run counter are fresh each time. The class of thirty behind them is built once and shared, so a
// test must not change its directory.
class BrowserTest : public ::testing::Test {
  protected:
    // The browser is looked for first, because building the class runs the real programs thirty
    // times over and would be wasted without one. A fatal failure here makes GoogleTest skip the
    // test's body.
    void SetUp() override {
        chromium_ = findChromium();
        if (chromium_.empty()) FAIL() << kInstallHint;
        const testing::ThirtyStudents& thirty = testing::classOfThirty();
        work_ = proctor::testing::makeTempDir(false);
        report_ = work_ + "/class.html";
        const testing::ProcessResult made =
            testing::runProcess(testing::programPath("proctor-results"),
                                {"--format", "html", "-o", report_, thirty.root}, work_);
        ASSERT_EQ(made.status, 0) << made.err;
        // The JSON report must be made from the same directory as the HTML one, since the tests
        // use it as the expected data.
        const testing::ProcessResult json = testing::runProcess(
            testing::programPath("proctor-results"), {"--format", "json", thirty.root}, work_);
        ASSERT_EQ(json.status, 0) << json.err;
        data_ = nlohmann::json::parse(json.out);
    }

    testing::ProcessResult runChromium(std::vector<std::string> arguments) {
        // The counter gives each run in a test its own profile directory, as some tests start the
        // browser more than once.
        std::vector<std::string> all = chromiumFlags(work_ + "/profile-" + std::to_string(runs_++));
        all.insert(all.end(), arguments.begin(), arguments.end());
        return testing::runProcess(chromium_, all, work_);
    }

    // Lays the report out at the given width and returns what the script measured. The script runs
    // inside the frame and appends its answer to the outer page, because the DOM that Chromium
    // dumps is the outer page's. Any script passed here has to answer in the same way, in a pre
    // with the id "measured".
    nlohmann::json measure(int width, const char* script = kMeasure) {
        std::string page = proctor::testing::readFile(report_);
        // The last closing tag is the page's own. If the report had none, rfind would give npos
        // and insert would throw std::out_of_range, which fails the test.
        page.insert(page.rfind("</body>"), script);
        proctor::testing::writeFile(work_ + "/harness.html", framed(page, width, 900));
        // The window is never asked to be narrower than 500 pixels; the frame inside sets the real
        // layout width. For a width of 400 the window is 500 wide and the page still sees 400.
        const testing::ProcessResult run =
            runChromium({"--allow-file-access-from-files", "--virtual-time-budget=5000",
                         "--window-size=" + std::to_string(std::max(width, 500)) + ",900",
                         "--dump-dom", "file://" + work_ + "/harness.html"});
        const std::string open = "<pre id=\"measured\">";
        const size_t start = run.out.find(open);
        // A script that threw before its end leaves no pre element, so a missing marker is treated
        // like a failed run. GoogleTest reports the exception as a failure of the test.
        if (run.status != 0 || start == std::string::npos)
            throw std::runtime_error("chromium gave no measurements (status " +
                                     std::to_string(run.status) + "): " + run.err);
        // The encoded text has no "<" or "&" in it, so the first closing tag after the marker ends
        // the answer, and the DOM dump has not changed a character of it.
        const size_t end = run.out.find("</pre>", start);
        return nlohmann::json::parse(
            percentDecoded(run.out.substr(start + open.size(), end - start - open.size())));
    }

    // The score cell's text of a section in the JSON report: "64%", or "–".
    static std::string scoreText(const nlohmann::json& section) {
        return section["score"].is_null() ? "–" : std::to_string(section["score"].get<int>()) + "%";
    }

    std::string chromium_;
    std::string work_;
    std::string report_;
    nlohmann::json data_;
    int runs_ = 0;
};

// Recomputes from the JSON what each part of the page should show and compares the two. The scores
// gathered while the table is checked are used again for the footer and the histograms, so that
// loop has to come first.
TEST_F(BrowserTest, ThirtyStudentsTableChartsAndHistogramsMatchTheData) {
    const nlohmann::json m = measure(1200);
    const std::string title = data_["title"];
    EXPECT_EQ(m["heading"], title);
    EXPECT_EQ(m["title"], title + ": class results, " + data_["date"].get<std::string>());
    EXPECT_TRUE(m["viewport"]);

    // The class table, cell by cell, in name order.
    std::vector<nlohmann::json> students(data_["students"].begin(), data_["students"].end());
    ASSERT_EQ(students.size(), 30u);
    // The table is expected in name order without regard to case. The copy is sorted and not the
    // data itself, because the charts below are compared in the JSON's own order.
    std::sort(students.begin(), students.end(),
              [](const nlohmann::json& a, const nlohmann::json& b) {
                  std::string x = a["name"], y = b["name"];
                  // The cast to unsigned char is needed because tolower is undefined for negative
                  // values other than EOF, which a char of a UTF-8 name can be.
                  for (std::string* name : {&x, &y})
                      for (char& c : *name)
                          c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                  return x < y;
              });
    Rows expected;
    std::map<int, std::vector<int>> scores;
    for (const nlohmann::json& student : students) {
        std::vector<std::string> row = {student["name"]};
        for (const nlohmann::json& section : student["sections"]) {
            row.push_back(scoreText(section));
            row.push_back(section["status"]);
            // Sections without a score are left out, so the sizes of these lists are the student
            // counts that the footer must show.
            if (!section["score"].is_null())
                scores[section["section"].get<int>()].push_back(section["score"]);
        }
        expected.push_back(row);
    }
    EXPECT_EQ(m["byName"].get<Rows>(), expected);
    // The data makes a class worth the name: quitters, two sections, one who never started.
    EXPECT_GE(scores[1].size(), 29u);
    // Section 2 is taken by students 0, 4, 12, 16 and 20. The other multiples of four, 8, 24 and
    // 28, get a different script from the fixture.
    EXPECT_GE(scores[2].size(), 5u);
    EXPECT_NE(m.dump().find("\"incomplete\""), std::string::npos);

    // Averages and medians, with how many students they are over.
    const auto mean = [](std::vector<int> v) {
        long total = 0;
        for (const int x : v) total += x;
        // Rounds to the nearest whole number, halves up, in integers. For 50, 51 and 51 this is
        // (304 + 3) / 6 = 51, where plain division of 152 by 3 would give 50.
        return static_cast<int>((2 * total + static_cast<long>(v.size())) /
                                (2 * static_cast<long>(v.size())));
    };
    const auto median = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        const size_t h = v.size() / 2;
        // With an even count the two middle scores are averaged and a half is rounded up: 60 and
        // 65 give 126 / 2 = 63.
        return v.size() % 2 ? v[h] : (v[h - 1] + v[h] + 1) / 2;
    };
    const Rows foot = m["foot"].get<Rows>();
    ASSERT_EQ(foot.size(), 2u);
    for (int s : {1, 2}) {
        const std::string over = "of " + std::to_string(scores[s].size()) + " students";
        // Column 0 holds the row's label and each section takes two columns, so section 1 is in
        // columns 1 and 2 and section 2 in 3 and 4. The first footer row has the means, the second
        // the medians.
        EXPECT_EQ(foot[0][static_cast<size_t>(2 * s - 1)], std::to_string(mean(scores[s])) + "%");
        EXPECT_EQ(foot[0][static_cast<size_t>(2 * s)], over);
        EXPECT_EQ(foot[1][static_cast<size_t>(2 * s - 1)], std::to_string(median(scores[s])) + "%");
    }
    EXPECT_EQ(foot[0][5], "–");  // nobody took section 3

    // The second order: by the mean score, highest first.
    const std::vector<std::string> byScore = m["byScore"];
    ASSERT_EQ(byScore.size(), 30u);
    EXPECT_EQ(byScore.back(), "Dmitri Sokolov");  // no score at all

    // A legend of the colour scale with its numbers.
    EXPECT_EQ(m["legend"][0], "0–39%");
    EXPECT_EQ(m["legend"][4], "90–100%");

    // One chart per section someone has a score in, each a bar per student
    // its score's share of the track.
    ASSERT_EQ(m["charts"].size(), 2u);
    for (const nlohmann::json& chart : m["charts"]) {
        const int s = chart["section"];
        SCOPED_TRACE("section " + std::to_string(s));
        ASSERT_EQ(chart["rows"].size(), 30u);
        for (size_t i = 0; i < 30; ++i) {
            const nlohmann::json& row = chart["rows"][i];
            // Sections are numbered from 1 but stored from 0; this relies on the JSON listing them
            // in number order.
            const nlohmann::json& section =
                data_["students"][i]["sections"][static_cast<size_t>(s - 1)];
            EXPECT_EQ(row["name"], data_["students"][i]["name"]);
            EXPECT_EQ(row["value"], scoreText(section));
            if (section["score"].is_null()) {
                // The script reports -1 where a row has no bar at all, which tells a missing score
                // from a score of 0, whose bar would have a ratio of 0.
                EXPECT_EQ(row["ratio"], -1);
            } else {
                // The bar is measured against its track, so 64% must give about 0.64. The
                // tolerance of one hundredth leaves room for pixel rounding.
                EXPECT_NEAR(row["ratio"].get<double>(), section["score"].get<int>() / 100.0, 0.01);
                EXPECT_EQ(row["incomplete"], section["status"] == "incomplete");
            }
            // A name that runs past the right edge of its row would spill out of the chart; the
            // name of 200 characters is the hard case.
            EXPECT_LE(row["nameRight"].get<double>(), row["rowRight"].get<double>());
        }
    }

    // The histograms count every scored student once, in the bin of their score.
    for (int s : {1, 2, 3}) {
        // Bins are ten points wide and the last also takes 100: 64 / 10 goes to bin 6, while 100 /
        // 10 = 10 is held to 9. For section 3 all the bins stay at zero.
        std::array<int, 10> bins{};
        for (const int score : scores[s]) ++bins[static_cast<size_t>(std::min(score / 10, 9))];
        for (const nlohmann::json& bin : m["bins"]) {
            if (bin["section"] != s) continue;
            EXPECT_EQ(bin["count"], bins[static_cast<size_t>(bin["from"].get<int>() / 10)]);
            if (bin["count"] == 0) {
                // An empty bin must not draw even a thin bar, which could be read as a student.
                EXPECT_EQ(bin["height"], 0);
            }
        }
    }

    // The name of 200 characters wraps in its cell; the missed items are folded.
    EXPECT_LT(m["longNameCell"]["width"].get<double>(), 320.0);
    // The script measures the longest name in the class tables. A height above 40 pixels, within
    // the limited width, shows that the name runs over several lines.
    EXPECT_GT(m["longNameCell"]["height"].get<double>(), 40.0);
    EXPECT_EQ(m["missedFolded"], 30);
    // A scroll width greater than the window's would mean that the whole page scrolls sideways.
    EXPECT_LE(m["pageWidth"].get<int>(), m["windowWidth"].get<int>());
}

TEST_F(BrowserTest, At400PixelsThePageKeepsToTheWindowAndTablesScrollInTheirBoxes) {
    const nlohmann::json m = measure(400);
    // Shows that the frame really set the width; without it the page would be laid out at the
    // browser's larger minimum and the checks below would prove little.
    EXPECT_EQ(m["windowWidth"], 400);
    EXPECT_LE(m["pageWidth"].get<int>(), 400);
    // The tables may be wider than the window, but the boxes they scroll in may not, give or take
    // one pixel.
    EXPECT_TRUE(m["boxesWithin"]);
    for (const nlohmann::json& row : m["charts"][0]["rows"])
        EXPECT_LE(row["rowRight"].get<double>(), 400.0);
}

TEST_F(BrowserTest, ScreenshotsAt1200And400Pixels) {
    for (const auto& [width, height] : {std::pair{1200, 2500}, std::pair{400, 2500}}) {
        const std::string shot =
            std::string(RESULTS_SCREENSHOT_DIR) + "/results-" + std::to_string(width) + ".png";
        // A picture left by an earlier run would otherwise pass the checks below even if this run
        // wrote none.
        fs::remove(shot);
        const std::string frame = work_ + "/frame-" + std::to_string(width) + ".html";
        proctor::testing::writeFile(frame,
                                    framed(proctor::testing::readFile(report_), width, height));
        // At 400 the window is 500 wide, so the picture has a grey strip of 100 pixels to the
        // right of the page.
        const testing::ProcessResult run = runChromium(
            {"--window-size=" + std::to_string(std::max(width, 500)) + "," + std::to_string(height),
             "--screenshot=" + shot, "file://" + frame});
        ASSERT_EQ(run.status, 0) << run.err;
        // A PNG, and not a blank one: a page of this size compresses to far more.
        const std::string png = proctor::testing::readFile(shot);
        // The eight bytes are the signature that every PNG file starts with.
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_GT(png.size(), 20000u);
    }
}

// The item analysis for the thirty: a row per item with the figures of
// `--items`, legible (no cell cut, no row over another, the type no
// smaller than 12 pixels), a negative discrimination in bold, and a
// picture of it for the README.
TEST_F(BrowserTest, ItemAnalysisOfThirtyStudentsIsLegible) {
    const testing::ProcessResult json =
        testing::runProcess(testing::programPath("proctor-results"),
                            {"--items", "--format", "json", testing::classOfThirty().root}, work_);
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json items = nlohmann::json::parse(json.out);
    // The figures come from the item tables' own script, while the page measured is the same
    // report that SetUp made.
    const nlohmann::json m = measure(1200, kMeasureItems);

    Rows expected;
    std::vector<std::vector<int>> bars;
    int negative = 0;
    // Sections and items are taken in the JSON's order, and the page must list them in the same
    // order, as the rows are compared by position.
    for (const nlohmann::json& section : items["sections"]) {
        bars.push_back(section["histogram"].get<std::vector<int>>());
        for (const nlohmann::json& item : section["item_figures"]) {
            char facility[16];
            // The facility is already a percentage, so it is only rounded: 64.3 becomes "64%".
            std::snprintf(facility, sizeof facility, "%.0f%%", item["facility"].get<double>());
            expected.push_back({std::to_string(item["item"].get<int>()), item["key"],
                                std::to_string(item["answering"].get<int>()), facility});
            // The null test has to come first: the JSON library orders null before numbers, so a
            // null compared with 0 would count as negative.
            negative += !item["point_biserial"].is_null() && item["point_biserial"] < 0;
        }
    }
    Rows shown;
    // Only the first four cells are compared: the item's number, its key, how many answered and
    // the facility. A row with fewer cells would break the iterator range.
    for (const auto& row : m["rows"].get<Rows>()) shown.push_back({row.begin(), row.begin() + 4});
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(m["bars"].get<std::vector<std::vector<int>>>(), bars);
    // One bold text for each negative item, and the next line fixes its wording, so a flag that is
    // missing or in excess fails.
    EXPECT_EQ(m["bold"].size(), static_cast<size_t>(negative));
    for (const nlohmann::json& text : m["bold"]) EXPECT_EQ(text, "check the key");
    EXPECT_GE(m["smallestFont"].get<double>(), 12.0);
    EXPECT_TRUE(m["rowsApart"]);
    EXPECT_TRUE(m["cellsFit"]);
    EXPECT_TRUE(m["boxesWithin"]);
    EXPECT_LE(m["pageWidth"].get<int>(), m["windowWidth"].get<int>());

    // The picture: the page from its item analysis on.
    std::string page = proctor::testing::readFile(report_);
    // The 6 is the length of "<body>", so the cut starts just after the tag. The tag must stand in
    // the page without attributes for this to find it.
    const size_t body = page.find("<body>") + 6;
    // Removes what comes before the item analysis but keeps the head, so the page's own styles
    // still apply in the picture.
    page.erase(body, page.find("<h2 id=\"item-analysis\">") - body);
    const std::string shot = std::string(RESULTS_SCREENSHOT_DIR) + "/results-items.png";
    fs::remove(shot);
    const std::string frame = work_ + "/frame-items.html";
    proctor::testing::writeFile(frame, framed(page, 1200, 1500));
    const testing::ProcessResult run =
        runChromium({"--window-size=1200,1500", "--screenshot=" + shot, "file://" + frame});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GT(proctor::testing::readFile(shot).size(), 20000u);
}

}  // namespace
}  // namespace results
