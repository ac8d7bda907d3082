// SPDX-License-Identifier: MIT
#include "common/parms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/section_digit.h"
#include "console/failure.h"
#include "tests/support/failures.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

using testing::makeTempDir;
using testing::writeFile;

// A PARMS.TXT group: labels, title, section count, names, category count, prefix.
std::vector<std::string> group(const std::string& title, const std::string& sectionCount,
                               const std::vector<std::string>& names,
                               const std::string& categoryCount, const std::string& prefix) {
    // Nine fixed lines plus one per name. The names are not checked against `sectionCount`, so a
    // test must pass as many as the reader will take, or the lines after them shift.
    std::vector<std::string> lines = {"Package title:", title, "Number of sections:", sectionCount,
                                      "Section names:"};
    lines.insert(lines.end(), names.begin(), names.end());
    lines.insert(lines.end(), {"Number of categories:", categoryCount, "Data path:", prefix});
    return lines;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets its line end too; a test that wants a file without it has to cut it off.
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

using testing::failureOf;

class ParmsTest : public ::testing::Test {
  protected:
    // Runs before each test. The reader opens PARMS.TXT by its bare name, so a file left by an
    // earlier test would otherwise be found, above all where none is expected.
    void SetUp() override { makeTempDir(); }
};

TEST_F(ParmsTest, ReadsOneGroup) {
    writeFile("PARMS.TXT",
              crlf(group("  Practice Test  ", " 3 ", {"Reading", " Maths ", "Writing"}, "12", "")));
    const InstallationParameters parms = readInstallationParameters();
    // Blanks around the title and names are kept, while those around the count " 3 " do not
    // matter.
    EXPECT_EQ(parms.packageTitle, "  Practice Test  ");
    EXPECT_EQ(parms.sectionCount, 3);
    EXPECT_EQ(parms.sectionNames[1], "Reading");
    EXPECT_EQ(parms.sectionNames[2], " Maths ");
    EXPECT_EQ(parms.sectionNames[3], "Writing");
    EXPECT_EQ(parms.categoryCount, 12);
    // An empty prefix is still a line of its own in the file, and file names then come out bare.
    EXPECT_EQ(parms.dataPathPrefix, "");
    EXPECT_EQ(parms.dataFile("SECT.NUM"), "SECT.NUM");
}

TEST_F(ParmsTest, PrefixIsUsedVerbatim) {
    // Nothing is put between prefix and name: "A:" gives "A:SECT.NUM", and a directory has to
    // bring its own separator.
    for (const std::string prefix : {"A:", "DATA\\", "C:\\TESTS\\", "data/"}) {
        std::string text = crlf(group("T", "10", std::vector<std::string>(10, "S"), "45", prefix));
        // Cuts the final two bytes, CR and LF, so the prefix line is ended by the end of the file.
        text.resize(text.size() - 2);  // the last line without its line end
        writeFile("PARMS.TXT", text);
        const InstallationParameters parms = readInstallationParameters();
        EXPECT_EQ(parms.dataPathPrefix, prefix);
        EXPECT_EQ(parms.dataFile("SECT.NUM"), prefix + "SECT.NUM");
        EXPECT_EQ(parms.sectionFile("SECTRES.", 3), prefix + "SECTRES.3");
        // Section 10 uses its last digit, so its file ends in 0.
        EXPECT_EQ(parms.sectionFile("NOTICE.", 10), prefix + "NOTICE.0");
    }
}

TEST_F(ParmsTest, GroupWrittenTwiceLeavesTheSecondInForce) {
    auto lines = group("First", "2", {"One", "Two"}, "5", "A:");
    const auto second = group("Second", "1", {"Only"}, "7", "DATA\\");
    // Follows the first group directly. The reader finds more data after the first prefix line and
    // starts again with empty parameters.
    lines.insert(lines.end(), second.begin(), second.end());
    writeFile("PARMS.TXT", crlf(lines));
    const InstallationParameters parms = readInstallationParameters();
    EXPECT_EQ(parms.packageTitle, "Second");
    EXPECT_EQ(parms.sectionCount, 1);
    EXPECT_EQ(parms.sectionNames[1], "Only");
    EXPECT_EQ(parms.categoryCount, 7);
    EXPECT_EQ(parms.dataPathPrefix, "DATA\\");
}

TEST_F(ParmsTest, CountLineWithoutANumberReadsZero) {
    // Both counts read as 0 without a failure. No names are passed, since with a count of 0 the
    // reader goes straight on to the next label.
    writeFile("PARMS.TXT", crlf(group("T", "none", {}, "n/a", "B:")));
    const InstallationParameters parms = readInstallationParameters();
    EXPECT_EQ(parms.sectionCount, 0);
    EXPECT_EQ(parms.categoryCount, 0);
    EXPECT_EQ(parms.dataPathPrefix, "B:");
}

TEST_F(ParmsTest, AnythingAfterThePrefixLineRunsOutOfLines) {
    const std::string whole = crlf(group("T", "1", {"S"}, "3", "A:"));
    // Even a single blank means the file is not at its end, so the reader begins another group and
    // runs out inside it. The complete first group is then lost and the failure stands.
    for (const std::string after : {"\r\n", " ", "Package title:\r\nT\r\n"}) {
        writeFile("PARMS.TXT", whole + after);
        EXPECT_EQ(failureOf([] { readInstallationParameters(); }), err::kInputPastEnd)
            << "after: " << after;
    }
}

TEST_F(ParmsTest, ShortFileStopsWithTheReadError) {
    const auto lines = group("T", "2", {"One", "Two"}, "3", "A:");
    // Tries every length short of the full 11 lines. With 0 lines the check for an empty file
    // answers, and with 10 only the prefix line is missing.
    for (size_t kept = 0; kept < lines.size(); ++kept) {
        writeFile("PARMS.TXT", crlf({lines.begin(), lines.begin() + kept}));
        EXPECT_EQ(failureOf([] { readInstallationParameters(); }), err::kInputPastEnd)
            << kept << " lines";
    }
}

TEST_F(ParmsTest, MissingFileIsFileNotFound) {
    // Nothing has been written to the test's directory, so opening the file is what fails.
    EXPECT_EQ(failureOf([] { readInstallationParameters(); }), err::kFileNotFound);
}

TEST_F(ParmsTest, FileIsFoundWithoutRegardToCase) {
    writeFile("parms.txt", crlf(group("Lower", "1", {"S"}, "1", "")));
    EXPECT_EQ(readInstallationParameters().packageTitle, "Lower");
}

TEST_F(ParmsTest, CountsOutsideTheTablesFail) {
    struct Case {
        const char* sections;
        const char* categories;
        int failure;
    } const cases[] = {
        {"11", "3", err::kSubscript},
        {"-1", "3", err::kSubscript},
        {"1", "46", err::kSubscript},
        {"1", "-1", err::kSubscript},
        {"0", "0", 0},
        {"1", "45", 0},
        {"40000", "3", err::kOverflow},
    };
    for (const Case& c : cases) {
        const int count = std::atoi(c.sections);
        // A name for each section up to 11, so that "11" fails for its count and not for want of
        // lines. -1 and 40000 get none: reading stops at the count, before any name.
        std::vector<std::string> names(count > 0 && count <= 11 ? count : 0, "S");
        writeFile("PARMS.TXT", crlf(group("T", c.sections, names, c.categories, "")));
        EXPECT_EQ(failureOf([] { readInstallationParameters(); }), c.failure)
            << c.sections << " sections, " << c.categories << " categories";
    }
}

TEST(SectionDigit, IsTheLastDecimalDigit) {
    EXPECT_EQ(sectionDigit(1), '1');
    EXPECT_EQ(sectionDigit(9), '9');
    EXPECT_EQ(sectionDigit(10), '0');
    // Sections 1 and 11 share a digit and would share a file. With at most 10 sections, as
    // kMaxSections sets, the digits stay distinct.
    EXPECT_EQ(sectionDigit(11), '1');
}

}  // namespace
}  // namespace proctor
