// SPDX-License-Identifier: MIT
#include "tools/results/formats.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/test_files.h"
#include "tools/results/class_fixture.h"
#include "tools/results/student_loader.h"

namespace results {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The comma and the double quotes force the CSV writer to quote the field and the HTML writer to
// escape it; the tests compare against this same constant after reading back.
constexpr const char* kAda = "Lovelace, Ada \"A\"";
constexpr const char* kCy = "Cy\nBrown";  // a name over two lines, to be quoted
// The bare message, without its section: the by-topic CSV, the text and the HTML put "section 1"
// before it, while the section CSV and the JSON carry the number in a field of its own.
constexpr const char* kCyProblem = "SECTRES.1: error 62 (input past end of file)";

// The students go in as ada, ben, cy, and the expected rows and array indexes below rely on that
// order. Between them they cover a section taken, a student with nothing taken and a damaged
// results file.
ClassResults smallClassResults() {
    const testing::ClassDirectories& dirs = testing::smallClass();
    ClassResults results;
    results.students = {loadStudent(dirs.ada, kAda), loadStudent(dirs.ben, "ben"),
                        loadStudent(dirs.cy, kCy)};
    // Worked out from the students just loaded, so it has to follow them; the "weakest first"
    // checks read it.
    results.topics = classTopics(results.students);
    return results;
}

// What python3 makes of `text` after reading it with `reader`: its value
// dumped as JSON, parsed back here.
nlohmann::json readBackWithPython(const std::string& text, const std::string& reader) {
    const std::string dir = proctor::testing::makeTempDir(false);
    proctor::testing::writeFile(dir + "/report", text);
    // `reader` is spliced in as a Python expression over the open file `f`. newline='' keeps
    // Python from translating line ends, so the csv module sees the CR LF rows and the LF inside a
    // name as written. json.dumps writes plain ASCII by default, so the locale cannot garble what
    // comes back.
    const std::string script =
        "import csv, json, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    print(json.dumps(" +
        reader + "))\n";
    // With -c, Python puts "-c" in sys.argv[0], so the report's path is sys.argv[1].
    const testing::ProcessResult run =
        testing::runProcess("/usr/bin/python3", {"-c", script, dir + "/report"}, dir);
    // Text the parser rejects ends here too: with strict=True the csv module raises on bad
    // quoting, Python exits with a nonzero status, and the exception fails the test with Python's
    // own message.
    if (run.status != 0) throw std::runtime_error("python3 could not read it back: " + run.err);
    return nlohmann::json::parse(run.out);
}

std::string csvOf(bool byTopic) {
    std::ostringstream out;
    // The style stays at its default, without a byte order mark, so the header can be looked for
    // at position 0.
    writeCsv(out, smallClassResults(), byTopic);
    return out.str();
}

TEST(CsvReport, ReadBackByPythonsCsvModuleRowPerStudentAndSection) {
    const std::string text = csvOf(false);
    const Rows rows = readBackWithPython(text, "list(csv.reader(f, strict=True))").get<Rows>();
    const std::vector<std::string> row(15, "");
    // A row of 15 fields for a section without figures: the item count is still given, but the
    // figures, the mode, "complete" and the missed items are empty rather than 0 or "no".
    const auto none = [](const std::string& student, const char* number, const char* name,
                         const char* title, const char* status, const std::string& problem) {
        return std::vector<std::string>{student, number, name, title,  "14", "", "",     "",
                                        "",      "",     "",   status, "",   "", problem};
    };
    // Ada's figures: 9 right of 14 items is a score of 64, and 9 of the 13 attempted is 69. Five
    // items are missed although only 13 - 9 = 4 were answered wrongly, because the one not
    // attempted counts as missed.
    const Rows expected = {
        {"student", "section", "section_name", "title", "items", "attempted", "correct", "score",
         "percent_of_attempted", "average_seconds", "mode", "status", "complete", "missed_items",
         "problems"},
        {kAda, "1", "Math", "Number and Algebra", "14", "13", "9", "64", "69", "5", "Test",
         "complete", "yes", "2 5 9 11 13", ""},
        none(kAda, "2", "Reading", "Critical Reading", "not taken", ""),
        none(kAda, "3", "Data", "Data Interpretation", "not taken", ""),
        none("ben", "1", "Math", "Number and Algebra", "not taken", ""),
        none("ben", "2", "Reading", "Critical Reading", "not taken", ""),
        none("ben", "3", "Data", "Data Interpretation", "not taken", ""),
        none(kCy, "1", "Math", "Number and Algebra", "damaged", kCyProblem),
        none(kCy, "2", "Reading", "Critical Reading", "not taken", ""),
        none(kCy, "3", "Data", "Data Interpretation", "not taken", ""),
    };
    EXPECT_EQ(rows, expected);
    // The bytes themselves: CR LF rows, quotes doubled inside a quoted field.
    EXPECT_EQ(text.rfind("student,section,section_name,", 0), 0u);
    // The leading CR LF ties the match to the start of a row.
    EXPECT_NE(text.find("\r\n\"Lovelace, Ada \"\"A\"\"\",1,Math,"), std::string::npos);
    // The line break inside the name stays a lone LF; only the ends of rows are CR LF.
    EXPECT_NE(text.find("\r\n\"Cy\nBrown\",1,"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(CsvReport, ByTopicRowPerStudentAndTopicWithProblemsAndEmptyStudents) {
    const Rows rows =
        readBackWithPython(csvOf(true), "list(csv.reader(f, strict=True))").get<Rows>();
    // Percentages are rounded to whole numbers: 2 of 3 right gives 67, 1 of 3 gives 33. A student
    // with no topics still gets one row, so that ben is not lost and Cy's problem has a place;
    // with no section column here, the problem names its section itself.
    const Rows expected = {
        {"student", "topic", "topic_name", "items", "missed", "percent_correct", "problems"},
        {kAda, "1",
         "Fractions & D\xC3\xA9"
         "cimals <1>",
         "3", "1", "67", ""},
        {kAda, "2", "Percents and Proportions", "3", "1", "67", ""},
        {kAda, "3", "Equations and Inequalities", "3", "0", "100", ""},
        {kAda, "4", "Exponents and Polynomials", "3", "2", "33", ""},
        {kAda, "5", "Word Problems", "2", "1", "50", ""},
        {"ben", "", "", "", "", "", ""},
        {kCy, "", "", "", "", "", std::string("section 1: ") + kCyProblem},
    };
    EXPECT_EQ(rows, expected);
}

TEST(JsonReport, ReadBackByPythonsJsonModuleHoldsEveryFigure) {
    std::ostringstream out;
    writeJson(out, smallClassResults());
    const nlohmann::json doc = readBackWithPython(out.str(), "json.load(f)");

    // An ASSERT, since the indexing below would be undefined on a const array that is too short.
    ASSERT_EQ(doc["students"].size(), 3u);
    const nlohmann::json& ada = doc["students"][0];
    EXPECT_EQ(ada["name"], kAda);
    EXPECT_EQ(ada["package_title"], "Quillmoor General Aptitude Practice Test");
    EXPECT_EQ(ada["problems"], nlohmann::json::array());
    const nlohmann::json& s1 = ada["sections"][0];
    // The whole object is compared, so an extra or missing key fails, as does a number written as
    // a string; the order of the keys does not matter.
    EXPECT_EQ(s1, nlohmann::json::parse(R"({
        "section": 1, "name": "Math", "title": "Number and Algebra", "items": 14,
        "status": "complete", "complete": true, "attempted": 13, "correct": 9, "score": 64,
        "percent_of_attempted": 69, "average_seconds": 5, "mode": "Test",
        "topics": [
            {"topic": 1, "name": "Fractions & Décimals <1>", "items": 3, "missed": 1, "percent_correct": 67},
            {"topic": 2, "name": "Percents and Proportions", "items": 3, "missed": 1, "percent_correct": 67},
            {"topic": 3, "name": "Equations and Inequalities", "items": 3, "missed": 0, "percent_correct": 100},
            {"topic": 4, "name": "Exponents and Polynomials", "items": 3, "missed": 2, "percent_correct": 33},
            {"topic": 5, "name": "Word Problems", "items": 2, "missed": 1, "percent_correct": 50}],
        "missed_items": [
            {"item": 2, "stem": "What is the value of the expression below?"},
            {"item": 5, "stem": "How many girls are in the class?"},
            {"item": 9, "stem": "Which expression is equal to (2x^3)^2 · x^4 ?"},
            {"item": 11, "stem": "Which of the following is a factor of x² - 9x + 20 ?"},
            {"item": 13, "stem": "If both pipes are opened together on the empty tank, how long does it tak..."}]
    })"));
    const nlohmann::json& s2 = ada["sections"][1];
    EXPECT_EQ(s2["status"], "not taken");
    // Figures that do not exist are null, so a script cannot take them for a 0 or a false.
    EXPECT_TRUE(s2["attempted"].is_null());
    EXPECT_TRUE(s2["average_seconds"].is_null());
    EXPECT_TRUE(s2["complete"].is_null());
    EXPECT_EQ(ada["topics"].size(), 5u);

    EXPECT_EQ(doc["students"][1]["topics"], nlohmann::json::array());
    // The problem text holds no quote or backslash, so it can be pasted into the JSON literal
    // without escaping.
    EXPECT_EQ(doc["students"][2]["problems"],
              nlohmann::json::parse(R"([{"section": 1, "message": ")" + std::string(kCyProblem) +
                                    R"("}])"));
    EXPECT_EQ(doc["students"][2]["sections"][0]["status"], "damaged");

    // Only Ada has topics, so the class order follows her percentages: 33, 50, 67, 67, 100. Topics
    // 1 and 2 tie and come in number order.
    std::vector<int> order;
    for (const nlohmann::json& topic : doc["topics_weakest_first"]) order.push_back(topic["topic"]);
    EXPECT_EQ(order, (std::vector<int>{4, 5, 1, 2, 3}));
}

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx: é is C3 A9,
// of which only C3 is counted.
size_t characters(std::string_view text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(TextReport, AlignedInCharactersWithProblemsAndClassTopics) {
    std::ostringstream out;
    writeText(out, smallClassResults());
    const std::vector<std::string> lines = linesOf(out.str());
    // The first line with that start, so a start that several students share finds the earliest.
    // When there is none, the text returned says which start was missing, and the failed
    // comparison shows it.
    const auto line = [&](std::string_view start) -> std::string {
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) return l;
        return "(no line starting \"" + std::string(start) + "\")";
    };
    EXPECT_EQ(line("  1 "),
              "  1        Number and Algebra   14     13         9        64%    69%             "
              "0:05      Test  complete");
    EXPECT_EQ(line("    13. "),
              "    13. If both pipes are opened together on the empty tank, how long does it "
              "tak...");
    EXPECT_EQ(line("  Problem"), std::string("  Problem in section 1: ") + kCyProblem);
    // The é takes one column, as the header's "Items" shows.
    const std::string header = line("  Topic ");
    const std::string fractions = line("  Fractions");
    // The characters before "  3" plus its two spaces give the column of the item count, which
    // must be the column where "Items" begins. Counted in bytes, the é would put it one too far.
    EXPECT_EQ(characters(fractions.substr(0, fractions.find("  3"))) + 2,
              characters(header.substr(0, header.find("Items"))));
    EXPECT_EQ(line("Class topics"), "Class topics, weakest first");
    const auto heading = std::find(lines.begin(), lines.end(), "Class topics, weakest first");
    // Keeps heading[2] within the lines; it is the first topic row, two below the title, and must
    // be the weakest topic at 33 %.
    ASSERT_LT(heading + 2, lines.end());
    EXPECT_EQ(heading[2].rfind("  Exponents and Polynomials", 0), 0u);
}

TEST(HtmlReport, SelfContainedAndEscapesEveryTextFromTheFiles) {
    std::ostringstream out;
    writeHtml(out, smallClassResults());
    const std::string page = out.str();
    // The literal is split after \xA9 because a hex escape takes every hex digit that follows, and
    // the "c" of "cimals" is one.
    EXPECT_NE(page.find("<th>Fractions &amp; D\xC3\xA9"
                        "cimals &lt;1&gt;</th>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>Lovelace, Ada &quot;A&quot;</td>"), std::string::npos);
    // Looks through the whole page, so the topic's name must be escaped wherever it appears, not
    // just in the table heading above.
    EXPECT_EQ(page.find("<1>"), std::string::npos);
    EXPECT_NE(page.find("<li>Cy\nBrown, section 1: " + std::string(kCyProblem) + "</li>"),
              std::string::npos);
    // Markup that would run a script or make a browser load something; the one found is named in
    // the failure.
    for (const char* outside : {"<script", "<link", "src=", "href=", "url(", "@import", "<img"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // The one address is the SVG namespace's name, which is never fetched.
    const std::string svgNamespace = "xmlns=\"http://www.w3.org/2000/svg\"";
    // The address starts 7 characters into the attribute, after xmlns=" and its quote, so the
    // page's first "http" has to be that one.
    EXPECT_EQ(page.find("http"), page.find(svgNamespace) + 7);
    EXPECT_EQ(page.find("http", page.find("http") + 1), std::string::npos);
}

}  // namespace
}  // namespace results

namespace results {
namespace {

// The class table in either order without script: the one asked for first,
// the other folded after it.
TEST(HtmlReport, TheOrderAskedForComesFirstTheOtherFolded) {
    for (const SortOrder order : {SortOrder::Name, SortOrder::Score}) {
        const ClassResults results = smallClassResults();
        std::ostringstream out;
        writeHtml(out, results, order);
        const std::string page = out.str();
        const size_t byName = page.find("<caption>By name</caption>");
        const size_t byScore = page.find("<caption>By score, highest first</caption>");
        // Checked before the comparisons below, where npos, the largest size_t, would pass for a
        // position after everything else.
        ASSERT_NE(byName, std::string::npos);
        ASSERT_NE(byScore, std::string::npos);
        const size_t folded = page.find("<details class=\"other-order\">");
        // The fold must open between the two captions. If it is missing, `folded` is npos and the
        // second half of either comparison is false.
        EXPECT_EQ(order == SortOrder::Name ? byName < folded && folded < byScore
                                           : byScore < folded && folded < byName,
                  true);
        // By score Ada (64 %) leads; by name, without regard to case, ben.
        const auto firstRow = [&](size_t caption) {
            // The search starts at the caption, so it finds that table's own body; 16 is the
            // length of the text searched for, which leaves `row` at the first cell's content.
            const size_t row = page.find("<tbody>\n<tr><td>", caption) + 16;
            return page.substr(row, page.find("</td>", row) - row);
        };
        EXPECT_EQ(firstRow(byScore), "Lovelace, Ada &quot;A&quot;");
        // In plain byte order "Cy" would come first, since capitals sort before small letters.
        EXPECT_EQ(firstRow(byName), "ben");
    }
}

}  // namespace
}  // namespace results
