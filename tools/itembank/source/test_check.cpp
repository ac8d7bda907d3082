// SPDX-License-Identifier: MIT
#include "tools/itembank/source/test_check.h"

#include <filesystem>
#include <memory>
#include <set>

#include "common/info_code.h"
#include "common/item_bank.h"
#include "common/screen_layout.h"
#include "common/section_format.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/screen.h"
#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/source/results_fit.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// Checks a laid-out test folder for what would stop its programs or spoil their screens, and
// reports it as errors or warnings. checkLaidOutTest starts with PARMS.TXT, because its counts
// decide which other files and lines to expect, and gives up when they cannot be relied on. After
// that a fault in one file does not keep the others from being checked. TestFiles finds the files
// and words their names for the messages; checkFullScreen measures whole screens, and checkSection
// follows one section from its notice to its items and their material.
constexpr size_t kScreenRows = 25;
constexpr size_t kScreenColumns = proctor::Screen::kColumns;
constexpr size_t kNoticeWholeRows = 22;
// 80 columns less the 15 characters of " - Reports Menu" leave 65 for the title. The messages
// below spell out this and the other widths as numbers, so a changed width has to be changed there
// as well.
constexpr size_t kReportsTitleRoom = 80 - std::char_traits<char>::length(" - Reports Menu");
constexpr size_t kBarNameWidth = 10;
// The title starts in column 35 and the label in column 55: 19 characters end in column 53 and
// leave one column free.
constexpr size_t kHeaderTitleWidth = 19;
constexpr size_t kMenuEntryWidth = 51;
constexpr size_t kTopicNameWidth = proctor::topic_list::kNameRoom;
const char* const kRemake = " (proctor new DIR --from SOURCES makes it)";

// One test folder as the checks see it. It only refers to the diagnostics, which therefore have to
// outlive it. Files are read under dir, while messages name them under shownAs, so a test can be
// checked in one place and reported under another.
struct TestFiles {
    std::string dir;
    std::string shownAs;
    Diagnostics& diagnostics;

    // The full path with the name spelled as it is on disk, or empty when there is no such file;
    // callers take empty to mean missing.
    std::string path(const std::string& name) const {
        const std::string found = proctor::findWithoutCase(dir, name);
        return found.empty() ? std::string() : (fs::path(dir) / found).string();
    }
    // Falls back on the name asked for, so that a file which is not there can still be named in a
    // message.
    std::string shown(const std::string& name) const {
        const std::string found = proctor::findWithoutCase(dir, name);
        return (fs::path(shownAs) / (found.empty() ? name : found)).string();
    }
    // The file's lines, or nothing with an error saying what its absence does.
    std::unique_ptr<std::vector<std::string>> lines(const std::string& name,
                                                    const std::string& whatFails) {
        // A null result means the file is missing and already reported. An empty file gives a list
        // with no lines, so callers still have to check the size before they take a line.
        const std::string file = path(name);
        if (file.empty()) {
            diagnostics.error(shown(name), 0, "missing: " + whatFails + kRemake);
            return nullptr;
        }
        return std::make_unique<std::vector<std::string>>(readTextLines(readWholeFile(file)));
    }
    void error(const std::string& name, size_t line, const std::string& message) {
        diagnostics.error(shown(name), static_cast<int>(line), message);
    }
    void warning(const std::string& name, size_t line, const std::string& message) {
        diagnostics.warning(shown(name), static_cast<int>(line), message);
    }
};

// Text from the test's files is CP437, but messages are UTF-8.
std::string inQuotes(const std::string& cp437) {
    return "\"" + proctor::cp437ToUtf8(cp437) + "\"";
}

// A full screen shown from row 1: past row 25 there is nothing, and a
// line of more than 80 characters runs on into the next row.
void checkFullScreen(TestFiles& test, const std::string& name, const std::string& screen,
                     const std::vector<std::string>& lines, size_t wholeRows) {
    if (lines.size() > kScreenRows) {
        test.error(name, kScreenRows + 1,
                   screen + " has " + std::to_string(lines.size()) +
                       " lines; the screen has 25 rows. Fix: shorten it to " +
                       std::to_string(wholeRows) + " lines");
    } else if (lines.size() > wholeRows) {
        test.warning(name, wholeRows + 1,
                     screen + " has " + std::to_string(lines.size()) + " lines; rows " +
                         std::to_string(wholeRows + 1) +
                         " and on are written over. Fix: keep it to " + std::to_string(wholeRows) +
                         " lines");
    }
    // Rows past 25 are left out, as the line count has already been reported for them. A line of
    // exactly 80 characters passes.
    for (size_t k = 1; k <= lines.size() && k <= kScreenRows; ++k) {
        if (lines[k - 1].size() > kScreenColumns) {
            test.error(name, k,
                       screen + ", row " + std::to_string(k) + ": the line is " +
                           std::to_string(lines[k - 1].size()) +
                           " characters and the screen 80 wide, so it runs on into the next "
                           "row. Fix: shorten it or break it in two");
        }
    }
}

// Checks the files of one section. The notice and the results file are judged on their own,
// whatever the rest is like. The index has to be read before the data, because only its item count
// tells how many records to read, so a fault in the index ends the check of the section.
void checkSection(TestFiles& test, int section, const TestCounts& counts) {
    // Section 10 has the digit 0, the same rule that checkResultsFit applies to file names.
    const std::string digit(1, static_cast<char>('0' + section % 10));
    const std::string sectionName = "section " + std::to_string(section);
    const std::string indexName = "SECTIDX." + digit;
    const std::string dataName = "SECTDAT." + digit;
    if (const auto notice = test.lines("NOTICE." + digit,
                                       "the test stops with \"Wrong disk in "
                                       "drive.\" before " +
                                           sectionName)) {
        checkFullScreen(test, "NOTICE." + digit, "the notice before " + sectionName, *notice,
                        kNoticeWholeRows);
    }
    if (const std::string results = test.path("SECTRES." + digit); results.empty()) {
        test.error("SECTRES." + digit, 0,
                   "missing: the reports stop with error 53 (file not found) for " + sectionName +
                       kRemake);
    } else {
        checkResultsFit(results, counts, test.shown("PARMS.TXT"), test.diagnostics,
                        test.shown("SECTRES." + digit));
    }
    const std::string index = test.path(indexName);
    const std::string data = test.path(dataName);
    // When both files are missing only the index is named.
    if (index.empty() || data.empty()) {
        test.error(index.empty() ? indexName : dataName, 0,
                   "missing: " + sectionName +
                       " has no items to show, and choosing it stops the test with error 53 "
                       "(file not found)" +
                       kRemake);
        return;
    }
    // Declared outside the try block because the item count and the title are needed after it.
    proctor::SectionIndex header;
    try {
        proctor::TextReader reader(index);
        header = proctor::readSectionIndex(reader);
    } catch (const proctor::Failure& failure) {
        test.error(indexName, 0, std::string("cannot be read: ") + failure.what() + kRemake);
        return;
    }
    // The count drives the loop over the records below, so nothing more is read when it is out of
    // range.
    if (header.itemCount < 1 || header.itemCount > proctor::limits::kItems) {
        test.error(indexName, 2,
                   "the section has " + std::to_string(header.itemCount) +
                       " items; a section holds 1 to 45" + kRemake);
        return;
    }
    if (header.title.size() > kHeaderTitleWidth) {
        test.warning(indexName, 1,
                     "the item screen's top row shows the section title " + inQuotes(header.title) +
                         " from column 35, and past 19 characters it runs under the Passage, "
                         "Hint or Graph/Table label at column 55. Fix: shorten the section's "
                         "title in its .items file");
    }
    // A set, so a passage that several items share is looked for once and reported once, in the
    // order of the codes.
    std::set<int> material;
    try {
        proctor::ByteReader reader(data);
        proctor::FileByteSource source(reader);
        proctor::SectionBudget budget;
        // The phrase table comes first in the file, and the records cannot be unpacked without it.
        // Table and records are read from one source in file order, each starting where the last
        // one ended, and share one budget.
        const std::vector<std::string> phrases = proctor::readPhraseTable(source, budget);
        for (int k = 1; k <= header.itemCount; ++k) {
            const proctor::ItemRecord item = proctor::readItemRecord(source, phrases, budget);
            // A topic past the count does not stop the loop, so every such item is reported: with
            // 4 topics, an item in topic 5 is an error and the next item is still read.
            if (item.category > counts.categories) {
                test.error(dataName, 0,
                           "item " + std::to_string(k) + " is in topic " +
                               std::to_string(item.category) + ", but PARMS.TXT gives the test " +
                               std::to_string(counts.categories) +
                               " topics: the topic report cannot count it. Fix: the topic "
                               "count in PARMS.TXT, and a line for the topic in CATNAMES");
            }
            if (item.infoCode > 0) material.insert(item.infoCode);
        }
    } catch (const proctor::Failure& failure) {
        // Where a record ends is known only by reading it, so the items after a bad one are out of
        // reach. The material is not checked then, as the set may be incomplete.
        test.error(dataName, 0,
                   std::string("cannot be loaded: ") + failure.what() + " (the test stops there)" +
                       kRemake);
        return;
    }
    for (int code : material) {
        const std::string name = proctor::info_code::fileName(code);
        if (test.path(name).empty()) {
            test.error(name, 0,
                       "missing: an item of " + sectionName +
                           " shows it in the info window (key I), which stops the test with "
                           "\"Wrong disk in drive.\". Fix: put " +
                           name + " into the sources, or take the item's info code away");
        }
    }
}

}  // namespace

// Returns early when PARMS.TXT is missing, has unreadable counts, ends too soon or sends the
// programs to another folder. Past those points the counts are in range and the lines up to the
// prefix exist, which the code below relies on when it takes lines by number.
void checkLaidOutTest(const std::string& dir, const std::string& shownAs,
                      Diagnostics& diagnostics) {
    TestFiles test{dir, shownAs, diagnostics};
    const auto parms = test.lines("PARMS.TXT", "every program reads it first, so nothing runs");
    if (!parms) return;
    TestCounts counts;
    if (!readTestCounts(test.path("PARMS.TXT"), counts, diagnostics)) return;
    const size_t prefixLine = 9 + static_cast<size_t>(counts.sections);
    if (parms->size() < prefixLine) {
        test.error("PARMS.TXT", parms->size(),
                   "the file ends before its last line (the data path prefix, empty for the "
                   "test's own folder): every program stops with error 62");
        return;
    }
    // Too many lines are an error but do not end the check, since the lines used below are all
    // there.
    if (parms->size() > prefixLine) {
        test.error("PARMS.TXT", prefixLine + 1,
                   "lines after the data path prefix make every program read the file again "
                   "and stop with error 62. Fix: end the file after line " +
                       std::to_string(prefixLine));
    }
    // With a prefix the other files belong elsewhere, and looking for them here would report them
    // as missing.
    if (!(*parms)[prefixLine - 1].empty()) {
        test.warning("PARMS.TXT", prefixLine,
                     "the data path prefix is not empty: the test's other files are looked for "
                     "under it, which this check does not follow");
        return;
    }
    const std::string& title = (*parms)[1];
    if (title.size() > kReportsTitleRoom) {
        test.error("PARMS.TXT", 2,
                   "the package title is " + std::to_string(title.size()) +
                       " characters; the reports menu shows it on row 2 followed by \" - "
                       "Reports Menu\", which fits only a title of up to 65. Fix: shorten line "
                       "2, or lay the test out with proctor new --title");
    }
    for (int s = 1; s <= counts.sections; ++s) {
        const std::string& name = (*parms)[4 + static_cast<size_t>(s)];
        if (name.size() > kBarNameWidth) {
            test.warning("PARMS.TXT", 5 + static_cast<size_t>(s),
                         "the results graph shows section " + std::to_string(s) + "'s name " +
                             inQuotes(name) +
                             " under its bar, cut to 10 characters. Fix: shorten "
                             "it");
        }
    }
    if (const auto lines = test.lines("TITLE", "the main menu stops with an error box")) {
        // An empty file passes here; only a title that is too long is reported.
        if (!lines->empty() && (*lines)[0].size() > kScreenColumns) {
            test.error("TITLE", 1,
                       "the main menu's title is " + std::to_string((*lines)[0].size()) +
                           " characters on row 2 of an 80-column screen. Fix: shorten it");
        }
    }
    if (const auto lines = test.lines("MENUDAT", "the main menu stops with an error box")) {
        if (lines->size() < 3) {
            test.error("MENUDAT", lines->size(),
                       "the main menu needs its three entries (take the test, the reports, "
                       "erase the results), one a line");
        }
        // Also measures lines past the third, though only three are required.
        for (size_t k = 1; k <= lines->size(); ++k) {
            if ((*lines)[k - 1].size() > kMenuEntryWidth) {
                test.warning("MENUDAT", k,
                             "main menu entry " + std::to_string(k) +
                                 " is longer than the 51 columns its row has. Fix: shorten it");
            }
        }
    }
    if (const auto lines = test.lines("LOGO", "the splash screen stops with error 53")) {
        // The two splash screens keep 23 whole rows, so 24 or 25 lines give a warning and more an
        // error.
        checkFullScreen(test, "LOGO", "the first splash screen", *lines, 23);
    }
    if (const auto lines = test.lines("COPYRITE", "the splash screen stops with error 53")) {
        checkFullScreen(test, "COPYRITE", "the second splash screen", *lines, 23);
    }
    if (const auto lines =
            test.lines("TSTSHLL.1", "the item screen stops with \"Wrong disk in drive.\"")) {
        // The frame may fill all 25 rows.
        checkFullScreen(test, "TSTSHLL.1", "the item screen's frame", *lines, kScreenRows);
    }
    // Called only for the error it reports when the file is missing; the lines are not used.
    test.lines("TARGET.TST", "the test stops with error 53 before its first section");
    if (const std::string next = test.path("SECT.NUM"); next.empty()) {
        test.error("SECT.NUM", 0,
                   std::string("missing: the main menu cannot tell which section comes next "
                               "(error 53)") +
                       kRemake);
    } else {
        checkResultsFit(next, counts, test.shown("PARMS.TXT"), diagnostics, test.shown("SECT.NUM"));
    }
    if (const auto lines = test.lines("CATNAMES", "the topic report stops with error 53")) {
        // Too few names are an error. Surplus names are no fault, and the loop below stops at the
        // topic count without measuring them.
        if (lines->size() < static_cast<size_t>(counts.categories)) {
            test.error("CATNAMES", lines->size(),
                       "names " + std::to_string(lines->size()) +
                           " topics, but PARMS.TXT gives "
                           "the test " +
                           std::to_string(counts.categories) +
                           ": the topic report stops with error 62. Fix: one topic name a line");
        }
        for (size_t k = 1; k <= lines->size() && k <= static_cast<size_t>(counts.categories); ++k) {
            if ((*lines)[k - 1].size() > kTopicNameWidth) {
                test.warning("CATNAMES", k,
                             "the topic report writes topic " + std::to_string(k) +
                                 "'s percent 29 "
                                 "columns after the start of its name " +
                                 inQuotes((*lines)[k - 1]) +
                                 ", over its end. Fix: shorten it to 28 characters");
            }
        }
    }
    // readTestCounts has kept the count within 1 to 10, so each section gets a digit of its own.
    for (int s = 1; s <= counts.sections; ++s) checkSection(test, s, counts);
}

}  // namespace itembank
