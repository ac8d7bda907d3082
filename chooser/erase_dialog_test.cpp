// SPDX-License-Identifier: MIT
#include "chooser/erase_dialog.h"

#include <sys/stat.h>

#include "chooser/chooser_test_fixture.h"
#include "tests/support/permissions.h"

namespace chooser::testing {
namespace {

// Drives the erase dialog through the menu and compares the data files byte for byte before and
// after. The fixture lays down old results for three sections and a SECT.NUM that marks the test
// complete. A confirmed erase must replace all four files, while a declined or abandoned one must
// leave them as they were. Failures are provoked with directory permissions or with a directory in
// a file's place, and scripted keys then retry or leave. Counting directory entries shows whether
// temporary files remain.
const std::string kToEntry3 = "<Down> <Down> <Enter> ";

// Q category records, the separator and 45 empty places: 58 lines for Q = 12.
std::string erasedResults(int categories) {
    std::string bytes;
    for (int i = 0; i < categories; ++i) bytes += "0 , 0\r\n";
    bytes += "$\r\n";
    for (int i = 0; i < 45; ++i) bytes += "0\r\n";
    return bytes;
}

// Five lines against the 58 of an erased file, so old and erased contents cannot be mistaken for
// each other.
const std::string kOldResults = "3 , 1\r\n2 , 2\r\n$\r\n4\r\n7\r\n";
const std::string kOldSectNum = " 4 \r\n 0 \r\n";

// Holds exactly four files in the data directory, which the directory counts below rely on. There
// is no ANSWERS. file among them, and an erase creates none.
class EraseTest : public ChooserTest {
  protected:
    // Tests that loop call this again by hand, because each run may have changed the files the
    // next one starts from.
    void SetUp() override {
        ChooserTest::SetUp();
        for (const char* name : {"SECTRES.1", "SECTRES.2", "SECTRES.3"}) {
            writeData(name, kOldResults);
        }
        writeData("SECT.NUM", kOldSectNum);
    }

    void expectErased() {
        for (const char* name : {"SECTRES.1", "SECTRES.2", "SECTRES.3"}) {
            EXPECT_EQ(readData(name), erasedResults(12)) << name;
        }
        EXPECT_EQ(readData("SECT.NUM"), " 1 \r\n 1 \r\n");
        // Section 4 does not exist with three sections, so a file of that name would mean the
        // erase loop ran one step too far.
        EXPECT_FALSE(std::filesystem::exists(data + "/SECTRES.4"));
    }
};

TEST_F(EraseTest, ErasesEverySectionByteForByte) {
    for (const char* yes : {"y", "Y"}) {
        SetUp();
        const ChooserRun run = runChooser(kToEntry3 + yes);
        ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff) << yes;
        EXPECT_EQ(run.outcome.program, "CHOOSER") << yes;
        expectErased();
        const std::string erased = readData("SECTRES.1");
        EXPECT_EQ(std::count(erased.begin(), erased.end(), '\n'), 58) << yes;
        for (int r = 1; r <= 25; ++r) {
            const std::string expected =
                r == 12 ? rowOf({{25, "Test erased. Returning to menu..."}}) : rowOf({});
            EXPECT_EQ(run.screen.rowText(r), expected) << yes << ", row " << r;
        }
        // The question's tone, one beep for each of the three sections, and a last beep once the
        // erase is done.
        EXPECT_EQ(run.sounds,
                  (std::vector<std::string>{"tone 145 5", "beep", "beep", "beep", "beep"}))
            << yes;
        // The error tone, then the pause of 3000 counts.
        EXPECT_DOUBLE_EQ(run.seconds, 5 / 18.2 + 0.3) << yes;
    }
}

// The three runs share one data directory, so the later two read what the erase left. Section 1 is
// next, hence entry 1 starts the test and entry 2 is refused.
TEST_F(EraseTest, AfterTheEraseTheTestStartsAgainAndReportsAreRefused) {
    runChooser(kToEntry3 + "y");
    EXPECT_EQ(runChooser("<Enter>").outcome.program, "EXAMRUN");
    const ChooserRun reports = runChooser("<Down> <Enter> x");
    EXPECT_EQ(reports.outcome.program, "CHOOSER");
    EXPECT_EQ(reports.screen.rowText(10),
              rowOf({{18, "  Test has not been completed (or has been erased)."}}));
}

TEST_F(EraseTest, AnyKeyButYesChangesNoFile) {
    for (const char* key : {"n", "<Esc>", "<Enter>", "<Space>", "<Down>"}) {
        SetUp();
        const ChooserRun run = runChooser(kToEntry3 + key);
        ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff) << key;
        EXPECT_EQ(run.outcome.program, "CHOOSER") << key;
        for (const char* name : {"SECTRES.1", "SECTRES.2", "SECTRES.3"}) {
            EXPECT_EQ(readData(name), kOldResults) << key << ", " << name;
        }
        EXPECT_EQ(readData("SECT.NUM"), kOldSectNum) << key;
        // Three results files and SECT.NUM make four; a fifth would be a leftover.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data),
                                std::filesystem::directory_iterator()),
                  4)
            << key << ": no file left behind";
        EXPECT_EQ(run.screen.rowText(12),
                  rowOf({{18, "Erase test results? Press (Y) to confirm..."}}))
            << key;
        // The question fills columns 18 to 42, the bright " (Y) " columns 43 to 47, and "to
        // confirm..." columns 48 to 60.
        for (int c = 18; c <= 60; ++c) {
            const bool bright = c >= 43 && c <= 47;  // " (Y) "
            EXPECT_EQ(run.screen.cell(12, c).colour, bright ? 15 : 7) << key << ", column " << c;
        }
        EXPECT_FALSE(run.screen.cursorVisible());
        EXPECT_EQ(run.sounds, std::vector<std::string>{"tone 145 5"}) << key;
    }
}

// Zero categories still leave the separator and the 45 places, 46 lines in all. With one section,
// SECTRES.2 lies outside the erase and keeps its old bytes.
TEST_F(EraseTest, OneSectionWithoutCategories) {
    writeParms(1, 0);
    const ChooserRun run = runChooser(kToEntry3 + "y");
    EXPECT_EQ(run.outcome.program, "CHOOSER");
    EXPECT_EQ(readData("SECTRES.1"), erasedResults(0));
    EXPECT_EQ(readData("SECTRES.2"), kOldResults);
    EXPECT_EQ(readData("SECT.NUM"), " 1 \r\n 1 \r\n");
}

using proctor::testing::canCreateFileIn;
using proctor::testing::PermissionBitsHonoured;

TEST_F(EraseTest, WriteProtectedDiskIsRetriedFromTheFileThatFailed) {
    const PermissionBitsHonoured honoured;
    chmod(data.c_str(), 0555);
    // Some users, root for one, can write despite mode 0555. Without this check the run would meet
    // no failure and the test would prove nothing.
    ASSERT_FALSE(canCreateFileIn(data));
    std::vector<std::string> messages;
    std::string firstFileWhileProtected;
    int keys = 0;
    const ChooserRun run =
        runChooser(kToEntry3 + "y a b", {}, [&](const proctor::ScriptToken&, proctor::Console& c) {
            ++keys;
            // The first four keys, two downs, Enter and "y", only lead to the erase. Keys five and
            // six are "a" and "b", which answer the error screen.
            if (keys < 5) return;
            messages.push_back(c.screen().rowText(16));
            firstFileWhileProtected = readData("SECTRES.1");
            // Protection is lifted just before "b" arrives, so the retry after "a" still fails and
            // the one after "b" succeeds.
            if (keys == 6) chmod(data.c_str(), 0755);
        });
    // Repeated in case the run stopped before the sixth key; a directory left at 0555 could not be
    // cleaned up.
    chmod(data.c_str(), 0755);
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(run.outcome.program, "CHOOSER");
    const std::string shown = rowOf({{4, "Disk write-protected. Please remove tab."}});
    EXPECT_EQ(messages, (std::vector<std::string>{shown, shown}));
    EXPECT_EQ(firstFileWhileProtected, kOldResults);
    expectErased();
    // The two error tones follow the first section's beep, and that beep is not repeated. A retry
    // covers only the file work, not the progress line before it.
    EXPECT_EQ(run.sounds, (std::vector<std::string>{"tone 145 5", "beep", "tone 145 5",
                                                    "tone 145 5", "beep", "beep", "beep"}));
}

TEST_F(EraseTest, EscOnTheErrorScreenEndsAndKeepsTheOldFiles) {
    const PermissionBitsHonoured honoured;
    chmod(data.c_str(), 0555);
    ASSERT_FALSE(canCreateFileIn(data));
    const ChooserRun run = runChooser(kToEntry3 + "y <Esc>");
    chmod(data.c_str(), 0755);
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_NE(run.outcome.report.find("error 70 (permission denied)"), std::string::npos)
        << run.outcome.report;
    EXPECT_EQ(readData("SECTRES.1"), kOldResults);
    EXPECT_EQ(readData("SECT.NUM"), kOldSectNum);
}

// The erase is one change: left from the error screen at section 2, it
// shows nothing of section 1's erase either, and leaves no file behind.
TEST_F(EraseTest, LeftPartWayItKeepsEveryOldFile) {
    // A directory under the file's name makes section 2 fail whatever the permissions, after
    // section 1 has already been prepared.
    std::filesystem::remove(data + "/SECTRES.2");
    std::filesystem::create_directory(data + "/SECTRES.2");
    const ChooserRun run = runChooser(kToEntry3 + "y <Esc>");
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(readData("SECTRES.1"), kOldResults);
    EXPECT_EQ(readData("SECTRES.3"), kOldResults);
    EXPECT_EQ(readData("SECT.NUM"), kOldSectNum);
    // The directory SECTRES.2 counts as one of the four, so section 1's prepared file must be
    // gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data),
                            std::filesystem::directory_iterator()),
              4);
}

}  // namespace
}  // namespace chooser::testing
