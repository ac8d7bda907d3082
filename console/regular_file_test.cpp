// SPDX-License-Identifier: MIT
#include "console/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/test_files.h"

namespace proctor {
namespace {

namespace fs = std::filesystem;
using testing::makeTempDir;
using testing::writeFile;

// A folder with a file, a subfolder, a FIFO and links that stay in it or
// lead out, beside a secret it must never show.
class RegularFileTest : public ::testing::TestWithParam<Containment> {
  protected:
    // The secret sits beside the package folder and really exists, so a name that leads to it is
    // refused by the containment check and not as a missing file.
    void SetUp() override {
        const std::string top = makeTempDir(false);
        folder = top + "/package";
        fs::create_directories(folder + "/sub");
        writeFile(folder + "/a.txt", "A");
        writeFile(folder + "/sub/b.txt", "B");
        writeFile(top + "/secret.txt", "SECRET");
        // Without the FIFO the pipe cases would end as a missing file, so the set-up stops here
        // when it cannot be made.
        ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
        fs::create_symlink("a.txt", folder + "/beside");
        // A link's text is resolved from the folder that holds the link: from sub, "../a.txt" is
        // package/a.txt, so this ".." stays inside.
        fs::create_symlink("../a.txt", folder + "/sub/up-to-a");
        fs::create_symlink("sub/b.txt", folder + "/down");
        fs::create_symlink("../secret.txt", folder + "/out");
        fs::create_symlink(top + "/secret.txt", folder + "/absolute-out");
        fs::create_symlink("/etc/passwd", folder + "/passwd");
        fs::create_symlink("pipe", folder + "/to-pipe");
        fs::create_symlink("sub", folder + "/sub-link");
    }

    // What opening `name` gave: the first byte read, or the refusal.
    std::string outcome(const std::string& name) {
        const OpenedFile opened = openRegularFileIn(folder, name, GetParam());
        if (!opened.ok()) return refusalText(opened);
        char byte = 0;
        const ssize_t n = ::read(opened.fd, &byte, 1);
        ::close(opened.fd);
        // One byte tells the files apart: A, B, or S had the secret been opened. "nothing read"
        // matches no expected value, so an empty or failed read fails its case.
        return n == 1 ? std::string(1, byte) : "nothing read";
    }

    std::string folder;
};

// The expected refusals go through refusalText, as outcome's do, so the table does not repeat the
// wording.
TEST_P(RegularFileTest, ReadsOnlyRegularFilesInsideTheFolder) {
    OpenedFile leaves;
    leaves.refusal = FileRefusal::kLeavesFolder;
    OpenedFile notRegular;
    notRegular.refusal = FileRefusal::kNotRegular;
    OpenedFile directory;
    directory.refusal = FileRefusal::kDirectory;
    OpenedFile missing;
    missing.refusal = FileRefusal::kSystem;
    missing.error = ENOENT;
    // to-pipe stays in the folder, so it passes containment and is refused for its type. In
    // sub/../../secret.txt the first ".." returns to package and only the second leaves it.
    const struct {
        std::string name;
        std::string wanted;
    } cases[] = {
        {"a.txt", "A"},
        {"sub/b.txt", "B"},
        {"beside", "A"},
        {"down", "B"},
        {"sub/up-to-a", "A"},
        {"sub-link/b.txt", "B"},
        {"out", refusalText(leaves)},
        {"absolute-out", refusalText(leaves)},
        {"passwd", refusalText(leaves)},
        {"../secret.txt", refusalText(leaves)},
        {"sub/../../secret.txt", refusalText(leaves)},
        {"pipe", refusalText(notRegular)},
        {"to-pipe", refusalText(notRegular)},
        {"sub", refusalText(directory)},
        {"none.txt", refusalText(missing)},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.name), c.wanted) << c.name;
}

// Where the kernel lacks openat2, kBest falls back to the resolved path and both runs use the same
// check.
INSTANTIATE_TEST_SUITE_P(BothChecks, RegularFileTest,
                         ::testing::Values(Containment::kBest, Containment::kResolvedPath));

TEST(RegularFile, APathIsCheckedInItsOwnFolder) {
    const std::string top = makeTempDir(false);
    fs::create_directories(top + "/test");
    writeFile(top + "/test/SECTRES.1", "R");
    writeFile(top + "/other", "O");
    fs::create_symlink("../other", top + "/test/SECTRES.2");
    fs::create_symlink("test", top + "/linked-test");
    // The path is split at its last slash: linked-test is opened as the folder, links followed,
    // and only SECTRES.1 must stay inside it.
    EXPECT_TRUE(openRegularFile(top + "/linked-test/SECTRES.1").ok())
        << "a linked folder on the way is the caller's choice";
    EXPECT_EQ(openRegularFile(top + "/test/SECTRES.2").refusal, FileRefusal::kLeavesFolder);
    const OpenedFile named = openRegularFileAnywhere(top + "/test/SECTRES.2");
    EXPECT_TRUE(named.ok()) << "a file the user named may be a link anywhere";
    if (named.ok()) ::close(named.fd);
    // Nothing opens this FIFO for writing, so the open returns at once only because of O_NONBLOCK;
    // fstat then shows the type.
    ASSERT_EQ(::mkfifo((top + "/fifo").c_str(), 0600), 0);
    EXPECT_EQ(openRegularFileAnywhere(top + "/fifo").refusal, FileRefusal::kNotRegular);
}

}  // namespace
}  // namespace proctor
