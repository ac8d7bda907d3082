// SPDX-License-Identifier: MIT
#include "console/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/change_set.h"
#include "console/failure.h"
#include "tests/support/failures.h"
#include "tests/support/permissions.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

namespace fs = std::filesystem;
using testing::dosText;
using testing::makeTempDir;
using testing::readFile;
using testing::writeFile;

using testing::failureOf;

// The names in `directory`, hidden ones (a writer's temporary files) included.
std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir();
        ::unsetenv("PROCTOR_DRIVE_A");
        ::unsetenv("PROCTOR_DRIVE_B");
    }
    void TearDown() override {
        ::unsetenv("PROCTOR_DRIVE_A");
        ::unsetenv("PROCTOR_DRIVE_B");
    }
    std::string dir_;
};

// ---- record forms

TEST_F(FilesTest, WriterGivesTheRecordFormsByteForByte) {
    TextWriter out("OUT.TXT");
    out.writeNumberRecord(1);
    out.writeNumberRecord(-3);
    out.writeNumberTextRecord(7);
    out.writeNumberTextRecord(-12);
    out.writeRecord("0 , 0");
    out.writeRecord("");
    out.writeBytes("raw");
    out.commit();
    EXPECT_EQ(readFile("OUT.TXT"), std::string("\x20\x31\x20\x0D\x0A"
                                               "-3 \r\n"
                                               " 7\r\n"
                                               "-12\r\n"
                                               "0 , 0\r\n"
                                               "\r\n"
                                               "raw"));
}

TEST_F(FilesTest, WrittenNumbersReadBack) {
    {
        TextWriter out("N.TXT");
        out.writeNumberRecord(1);
        out.writeNumberRecord(-3);
        out.writeNumberTextRecord(32767);
        out.writeRecord("3 , 5");
        out.commit();
    }
    TextReader in("N.TXT");
    EXPECT_EQ(in.readInteger(), 1);
    EXPECT_EQ(in.readInteger(), -3);
    EXPECT_EQ(in.readInteger(), 32767);
    EXPECT_EQ(in.readNumber(), 3);
    EXPECT_EQ(in.readNumber(), 5);
    EXPECT_TRUE(in.atEnd());
}

struct NumberCase {
    const char* bytes;
    std::vector<double> numbers;  // read in turn; then the file is at its end
};

TEST_F(FilesTest, NumberReadsTakeOneFieldEach) {
    const NumberCase cases[] = {
        {"3 , 5\r\n", {3, 5}},
        {"  -2.5  \r\n+4\r\n", {-2.5, 4}},
        {".5,5.\r\n", {0.5, 5}},
        {"\r\n\r\n  9", {9}},          // line ends before a number are skipped
        {"x3\r\n7\r\n", {0, 7}},       // no number: the field reads 0
        {"no number here,8", {0, 8}},  // consumed up to the comma
        {"- 3,4\r\n", {0, 4}},         // a sign alone is no number
        {"3x9,4\r\n", {3, 4}},         // what sticks to the digits goes with the field
        {"1 2\r\n", {1, 2}},           // a space ends a number
        {",6", {0, 6}},                // an empty field
        {"12\n13\r14", {12, 13, 14}},  // a lone LF or CR ends a line too
    };
    for (const NumberCase& c : cases) {
        writeFile("NUM.TXT", c.bytes);
        TextReader in("NUM.TXT");
        for (double expected : c.numbers) EXPECT_EQ(in.readNumber(), expected) << c.bytes;
        EXPECT_TRUE(in.atEnd()) << c.bytes;
    }
}

TEST_F(FilesTest, NumberAtTheEndOfTheFileIsInputPastEnd) {
    for (const char* bytes : {"", "\r\n  \r\n", "  ",
                              "\x1a"
                              "5",
                              "5\r\n"}) {
        writeFile("NUM.TXT", bytes);
        TextReader in("NUM.TXT");
        if (bytes == std::string("5\r\n")) {
            EXPECT_EQ(in.readNumber(), 5);
        }
        EXPECT_EQ(failureOf([&] { in.readNumber(); }), err::kInputPastEnd) << bytes;
    }
}

TEST_F(FilesTest, IntegersRoundHalvesToEvenAndMustFit) {
    writeFile("INT.TXT", "2.5,3.5,-2.5,-32768,1.4,32768,-32769\r\n");
    TextReader in("INT.TXT");
    EXPECT_EQ(in.readInteger(), 2);
    EXPECT_EQ(in.readInteger(), 4);
    EXPECT_EQ(in.readInteger(), -2);
    EXPECT_EQ(in.readInteger(), -32768);
    EXPECT_EQ(in.readInteger(), 1);
    EXPECT_EQ(failureOf([&] { in.readInteger(); }), err::kOverflow);
    EXPECT_EQ(failureOf([&] { in.readInteger(); }), err::kOverflow);
}

TEST_F(FilesTest, LinesEndInCrLfAndTheLastNeedsNone) {
    writeFile("L.TXT", "first\r\n\r\n  spaced  \r\nlast");
    TextReader in("L.TXT");
    EXPECT_EQ(in.readLine(), "first");
    EXPECT_EQ(in.readLine(), "");
    EXPECT_EQ(in.readLine(), "  spaced  ");
    EXPECT_FALSE(in.atEnd());
    EXPECT_EQ(in.readLine(), "last");
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(failureOf([&] { in.readLine(); }), err::kInputPastEnd);
}

// Every read in turn, each value or failure number noted, until the end.
std::string transcriptOf(TextReader& in) {
    std::string notes;
    const std::function<std::string()> reads[] = {
        [&] { return in.readLine(); },
        [&] { return std::to_string(in.readNumber()); },
        [&] { return in.readField(); },
        [&] { return std::to_string(in.readInteger()); },
    };
    for (int step = 0; step < 40 && !in.atEnd(); ++step) {
        try {
            notes += reads[step % 4]() + "|";
        } catch (const Failure& failure) {
            notes += "error " + std::to_string(failure.number()) + "|";
        }
    }
    return notes + (in.atEnd() ? "end" : "more");
}

TEST_F(FilesTest, ReaderOverBytesReadsAsTheFile) {
    const std::string cases[] = {
        "first\r\n3 , 5\r\nfield,9\r\n",
        "  -2.5  \r\n+4\r\nx3,7\r\n- 3,4\r\n3x9,4\r\n",
        "a\r\nb\x1a"
        "c\r\nd\r\n",
        "007,-0,2.5,3.5\r\n1234567890123456,99999999999999999999,32768\r\n",
        "12\n13\r14\r\n,6\r\nlast",
        std::string(5000, 'x') + "\r\n1,2\r\n",
        "",
    };
    for (const std::string& bytes : cases) {
        writeFile("T.TXT", bytes);
        TextReader file("T.TXT");
        TextReader held("T.TXT", bytes);
        EXPECT_EQ(transcriptOf(held), transcriptOf(file)) << bytes.substr(0, 60);
    }
    TextReader closed("T.TXT", "1\r\n");
    closed.close();
    EXPECT_EQ(failureOf([&] { closed.readLine(); }), err::kIllegalCall);
}

TEST_F(FilesTest, Byte26EndsTheFile) {
    writeFile("E.TXT",
              "a\r\nb\x1a"
              "c\r\nd\r\n");
    TextReader in("E.TXT");
    EXPECT_EQ(in.readLine(), "a");
    EXPECT_EQ(in.readLine(), "b");
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(failureOf([&] { in.readLine(); }), err::kInputPastEnd);
    EXPECT_EQ(failureOf([&] { in.readField(); }), err::kInputPastEnd);

    writeFile("E2.TXT", "7\r\n\x1a");
    TextReader numbers("E2.TXT");
    EXPECT_EQ(numbers.readNumber(), 7);
    EXPECT_TRUE(numbers.atEnd());
    EXPECT_EQ(failureOf([&] { numbers.readNumber(); }), err::kInputPastEnd);
}

TEST_F(FilesTest, TextFieldsEndAtCommaOrLineEnd) {
    writeFile("F.TXT", "  ab c ,x\r\n$\r\n,\r\n");
    TextReader in("F.TXT");
    EXPECT_EQ(in.readField(), "ab c ");
    EXPECT_EQ(in.readField(), "x");
    EXPECT_EQ(in.readField(), "$");
    EXPECT_EQ(in.readField(), "");
    EXPECT_EQ(in.readField(), "");
    EXPECT_TRUE(in.atEnd());
}

// A line longer than anything the screen shows is refused once it passes
// the bound, whichever read meets it, instead of being read whole.
TEST_F(FilesTest, LinesFieldsAndNumbersEndAtTheirBound) {
    const std::string longest(kTextLineBytes, 'x');
    const std::string digits(kTextLineBytes + 1, '0');
    struct Case {
        const char* name;
        std::string file;
        std::function<void(TextReader&)> read;
        int failure;
    } cases[] = {
        {"a line of the bound", longest + "\r\n", [](TextReader& r) { r.readLine(); }, 0},
        {"a line past it", longest + "x\r\n", [](TextReader& r) { r.readLine(); }, err::kSubscript},
        {"a last line past it", longest + "x", [](TextReader& r) { r.readLine(); },
         err::kSubscript},
        {"a field past it", longest + "x,1\r\n", [](TextReader& r) { r.readField(); },
         err::kSubscript},
        {"a number of 4097 digits", digits + "\r\n", [](TextReader& r) { r.readNumber(); },
         err::kSubscript},
        {"a number of 4097 decimals", "0." + digits + "\r\n",
         [](TextReader& r) { r.readInteger(); }, err::kSubscript},
        // What follows a number is skipped, not kept: no bound to meet.
        {"a long tail after a number", "7" + longest + longest + "\r\n",
         [](TextReader& r) { EXPECT_EQ(r.readNumber(), 7.0); }, 0},
    };
    for (const Case& c : cases) {
        writeFile("LONG.TXT", c.file);
        TextReader reader("LONG.TXT");
        EXPECT_EQ(failureOf([&] { c.read(reader); }), c.failure) << c.name;
    }
}

TEST_F(FilesTest, ByteReaderGivesEveryByteAsItIs) {
    const std::string bytes("\x00\x1a\r\n\xff", 5);
    writeFile("SECTDAT.1", bytes);
    ByteReader in("SECTDAT.1");
    std::string read;
    while (!in.atEnd()) read.push_back(static_cast<char>(in.readByte()));
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(failureOf([&] { in.readByte(); }), err::kInputPastEnd);
}

// The reader asks for what the file's size says: every byte is read at
// each size around its buffer's, and a file whose size the file system
// does not give (0, as /proc reports) is read to its real end.
TEST_F(FilesTest, ReadersTakeEveryByteWhateverTheFileSize) {
    for (const size_t size :
         {size_t{0}, size_t{1}, size_t{16383}, size_t{16384}, size_t{16385}, size_t{40000}}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        writeFile("SECTDAT.1", bytes);
        ByteReader in("SECTDAT.1");
        std::string read;
        while (!in.atEnd()) read.push_back(static_cast<char>(in.readByte()));
        EXPECT_EQ(read, bytes) << size << " bytes";
    }
    TextReader status("/proc/self/status");
    EXPECT_EQ(status.readLine().rfind("Name:", 0), 0u);
    std::string last;
    while (!status.atEnd()) last = status.readLine();
    EXPECT_FALSE(last.empty());
}

// A small file read once is served from the memo while it is the same
// file; changed in place (even to bytes of the same length), replaced by
// a rename or removed, it is read again from the disk.
TEST_F(FilesTest, ARememberedFileIsReadAgainOnceItChanges) {
    const auto firstLine = [] { return TextReader("MEMO.TXT").readLine(); };
    writeFile("MEMO.TXT", "one\r\n");
    EXPECT_EQ(firstLine(), "one");
    EXPECT_EQ(firstLine(), "one");
    writeFile("MEMO.TXT", "two\r\n");
    EXPECT_EQ(firstLine(), "two");
    writeFile("NEW.TXT", "six\r\n");
    fs::rename("NEW.TXT", "MEMO.TXT");
    EXPECT_EQ(firstLine(), "six");
    fs::remove("MEMO.TXT");
    EXPECT_EQ(failureOf([&] { firstLine(); }), err::kFileNotFound);
}

// A remembered file that this process writes is remembered as written,
// by itself and as one of a set, and keeps its mode; a change on the disk
// after that is read.
TEST_F(FilesTest, ARememberedFileWrittenHereIsReadAsWrittenAndAgainOnceItChanges) {
    const auto firstLine = [](const char* name) { return TextReader(name).readLine(); };
    writeFile("ONE.TXT", "one\r\n");
    writeFile("TWO.TXT", "two\r\n");
    EXPECT_EQ(firstLine("ONE.TXT"), "one");
    EXPECT_EQ(firstLine("TWO.TXT"), "two");
    ::chmod("ONE.TXT", 0640);
    {
        TextWriter out("ONE.TXT");
        out.writeRecord("uno");
        out.commit();
    }
    struct stat st;
    ASSERT_EQ(::stat("ONE.TXT", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // the old file's mode, as for any file
    {
        ChangeSet set;
        for (const char* name : {"ONE.TXT", "TWO.TXT"}) {
            TextWriter out(name);
            out.writeRecord(std::string(name) == "ONE.TXT" ? "eins" : "zwei");
            set.add(out);
        }
        set.commit();
    }
    EXPECT_EQ(firstLine("ONE.TXT"), "eins");
    EXPECT_EQ(firstLine("TWO.TXT"), "zwei");
    // In place, to bytes of the same length.
    writeFile("ONE.TXT", "EINS\r\n");
    EXPECT_EQ(firstLine("ONE.TXT"), "EINS");
    writeFile("NEW.TXT", "drei\r\n");
    fs::rename("NEW.TXT", "TWO.TXT");
    EXPECT_EQ(firstLine("TWO.TXT"), "drei");
}

// ---- names and paths

TEST_F(FilesTest, NamesMapToHostPathsWithoutRegardToCase) {
    fs::create_directories("Data/Sub");
    writeFile("Data/Sub/Item.Txt", "found\r\n");
    EXPECT_EQ(hostPath("DATA\\SUB\\ITEM.TXT"), "Data/Sub/Item.Txt");
    EXPECT_EQ(hostPath("data\\sub\\item.txt"), "Data/Sub/Item.Txt");
    EXPECT_EQ(hostPath("Data/Sub/Item.Txt"), "Data/Sub/Item.Txt");
    // A new file keeps its spelling, in the directory found.
    EXPECT_EQ(hostPath("DATA\\SUB\\NEW.TXT"), "Data/Sub/NEW.TXT");
    EXPECT_EQ(hostPath("SECT.NUM"), "SECT.NUM");
    EXPECT_EQ(hostPath("\\"), "/");

    TextReader in("data\\SUB\\item.TXT");
    EXPECT_EQ(in.readLine(), "found");
}

TEST_F(FilesTest, ExactSpellingWinsOverOtherCases) {
    writeFile("sect.num", "lower\r\n");
    writeFile("SECT.NUM", "upper\r\n");
    writeFile("Sect.Num", "mixed\r\n");
    EXPECT_EQ(hostPath("sect.num"), "sect.num");
    EXPECT_EQ(hostPath("SECT.NUM"), "SECT.NUM");
    // No exact match: the first in byte order, the same every time.
    EXPECT_EQ(hostPath("sECT.NUM"), "SECT.NUM");
}

// The lookup every tool shares finds what the engine opens.
TEST_F(FilesTest, LookupWithoutCaseFindsWhatTheEngineOpens) {
    writeFile("sect.num", "lower\r\n");
    writeFile("SECT.NUM", "upper\r\n");
    writeFile("Sect.Num", "mixed\r\n");
    for (const char* asked : {"sect.num", "SECT.NUM", "Sect.Num", "sECT.NUM", "Sect.NUM"}) {
        EXPECT_EQ(findWithoutCase("", asked), hostPath(asked)) << asked;
        EXPECT_EQ(pathWithoutCase(dir_, asked), dir_ + "/" + hostPath(asked)) << asked;
    }
    EXPECT_EQ(findWithoutCase("", "SECT.NU"), "");
    EXPECT_EQ(pathWithoutCase(dir_, "TITLE"), "");
    EXPECT_EQ(pathWithoutCase(dir_ + "/missing", "SECT.NUM"), "");
}

// A folder is read in pieces: every name is found however many come
// before it, with the session's listing and without.
TEST_F(FilesTest, LookupWithoutCaseReadsAFolderOfManyNames) {
    std::vector<std::string> targets;
    for (int i = 0; i < 400; ++i) {
        const std::string name = i % 40 == 0 ? "Target." + std::to_string(i)
                                             : "filler-with-a-long-name." + std::to_string(i);
        writeFile(name, "");
        if (i % 40 == 0) targets.push_back(name);
    }
    for (const bool held : {false, true}) {
        if (held) markChangesFinished(".");
        for (const std::string& name : targets) {
            std::string asked = name;
            for (char& c : asked)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(findWithoutCase("", asked), name) << asked << (held ? " (held)" : "");
        }
    }
    forgetFinishedChanges();
}

TEST_F(FilesTest, DriveLettersNameTheirDirectories) {
    fs::create_directory("floppy");
    writeFile("floppy/BANKIDX.1", "drill\r\n");
    ::setenv("PROCTOR_DRIVE_A", (dir_ + "/floppy").c_str(), 1);
    EXPECT_EQ(hostPath("A:BANKIDX.1"), dir_ + "/floppy/BANKIDX.1");
    EXPECT_EQ(hostPath("a:\\bankidx.1"), dir_ + "/floppy/BANKIDX.1");
    EXPECT_EQ(hostPath("A:NEW.TXT"), dir_ + "/floppy/NEW.TXT");
    TextReader in("a:BankIdx.1");
    EXPECT_EQ(in.readLine(), "drill");
}

TEST_F(FilesTest, DriveWithoutDirectoryIsNotReady) {
    EXPECT_EQ(failureOf([] { hostPath("B:X"); }), err::kDiskNotReady);
    EXPECT_EQ(failureOf([] { TextReader in("B:X"); }), err::kDiskNotReady);
    EXPECT_EQ(failureOf([] { TextWriter out("b:\\X"); }), err::kDiskNotReady);
    ::setenv("PROCTOR_DRIVE_B", "", 1);
    EXPECT_EQ(failureOf([] { hostPath("B:X"); }), err::kDiskNotReady);
    ::setenv("PROCTOR_DRIVE_B", (dir_ + "/gone").c_str(), 1);
    EXPECT_EQ(failureOf([] { ByteReader in("B:X"); }), err::kDiskNotReady);
    EXPECT_EQ(failureOf([] { TextWriter out("B:X"); }), err::kDiskNotReady);
    EXPECT_FALSE(fs::exists("gone"));
}

TEST_F(FilesTest, OpenFailuresHaveTheirNumbers) {
    fs::create_directory("Data");
    writeFile("PLAIN", "x");
    struct Case {
        const char* name;
        int reading;  // TextReader and ByteReader
        int writing;  // TextWriter
    } const cases[] = {
        {"MISSING.TXT", err::kFileNotFound, 0},
        {"NODIR\\X.TXT", err::kPathNotFound, err::kPathNotFound},
        {"DATA\\NODIR\\X.TXT", err::kPathNotFound, err::kPathNotFound},
        {"PLAIN\\X.TXT", err::kPathNotFound, err::kPathNotFound},  // a file on the way
        {"DATA", err::kPathFileAccess, err::kPathFileAccess},      // a directory, not a file
        {"", err::kBadFileName, err::kBadFileName},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(failureOf([&] { TextReader in(c.name); }), c.reading) << c.name;
        EXPECT_EQ(failureOf([&] { ByteReader in(c.name); }), c.reading) << c.name;
        EXPECT_EQ(failureOf([&] { TextWriter out(c.name); }), c.writing) << c.name;
    }
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"Data", "PLAIN"}));
    EXPECT_TRUE(fs::is_empty("Data"));
}

// A FIFO would hang the first read; a link out of the folder would show
// another file as the test's. Both are refused at once, by name.
TEST_F(FilesTest, ReadersTakeOnlyRegularFilesOfTheirFolder) {
    fs::create_directory("test");
    writeFile("secret", "not the test's");
    ASSERT_EQ(::mkfifo("test/SECTRES.1", 0600), 0);
    fs::create_symlink("../secret", "test/SECTRES.2");
    fs::create_symlink("SECTRES.1", "test/SECTRES.3");
    for (const char* name : {"TEST\\SECTRES.1", "TEST\\SECTRES.2", "TEST\\SECTRES.3"}) {
        EXPECT_EQ(failureOf([&] { TextReader in(name); }), err::kPathFileAccess) << name;
        EXPECT_EQ(failureOf([&] { ByteReader in(name); }), err::kPathFileAccess) << name;
    }
    try {
        TextReader in("TEST\\SECTRES.2");
        ADD_FAILURE() << "read through a link out of the folder";
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("test/SECTRES.2) is a link that leads out"),
                  std::string::npos)
            << failure.what();
    }
}

// ---- whole-file replacement

TEST_F(FilesTest, CommitReplacesTheFileUnderItsOwnName) {
    writeFile("Sect.Num", " 1 \r\n");
    ::chmod("Sect.Num", 0640);
    {
        TextWriter out("SECT.NUM");
        out.writeNumberRecord(2);
        EXPECT_EQ(readFile("Sect.Num"), " 1 \r\n");  // nothing shows before the commit
        out.commit();
    }
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"Sect.Num"});
    EXPECT_EQ(readFile("Sect.Num"), " 2 \r\n");
    struct stat st;
    ASSERT_EQ(::stat("Sect.Num", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// What a kill between a temporary file's creation and its rename leaves
// goes at the next write into that directory; nothing else does.
TEST_F(FilesTest, WriterRemovesTheLeftoversOfDeadProcessesOnly) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(::getppid());
    const std::string own = std::to_string(::getpid());
    const std::vector<std::string> leftovers = {".~SECT.NUM." + dead + ".0",
                                                ".~SECTIDX.1." + dead + ".12"};
    const std::vector<std::string> kept = {
        ".~SECT.NUM." + alive + ".0",     // its process still runs
        ".~SECT.NUM." + own + ".1",       // this process may be writing it
        ".~SECT.NUM." + dead + ".x",      // not the writer's form from here on
        ".~SECT.NUM." + dead + ".0.bak",  // more after the number
        ".~SECT.NUM.0" + dead + ".0",     // a leading zero
        ".~SECT.NUM." + dead + ".00",     // another
        ".~." + dead + ".0",              // no name
        "~SECT.NUM." + dead + ".0",       // not hidden
        "SECT.NUM." + dead + ".0",        // neither
    };
    for (const std::string& name : leftovers) writeFile(name, "half");
    for (const std::string& name : kept) writeFile(name, "half");
    fs::create_directory(".~DIR." + dead + ".0");  // only files go
    fs::create_directory("OTHER");
    writeFile("OTHER/.~SECT.NUM." + dead + ".0", "not the directory written");

    TextWriter out("OUT.TXT");
    out.writeRecord("new");
    out.commit();

    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {".~DIR." + dead + ".0", "OTHER", "OUT.TXT"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn("."), expected);
    EXPECT_EQ(namesIn("OTHER").size(), 1u);
}

TEST_F(FilesTest, NoCommitLeavesTheOldFile) {
    writeFile("OUT.TXT", "old\r\n");
    {
        TextWriter out("OUT.TXT");
        out.writeRecord("new");
    }
    EXPECT_EQ(readFile("OUT.TXT"), "old\r\n");
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"OUT.TXT"});
}

// Caps the size of any file this process writes; a write beyond it fails
// (EFBIG) as a full disk would, half-way through the file.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(FilesTest, WriteFailingHalfWayLeavesTheOldFileWhole) {
    const std::string old = dosText({" 3 ", "0 , 0", "$"});
    writeFile("SECTRES.1", old);
    int number = 0;
    {
        FileSizeLimit limit(4096);
        number = failureOf([] {
            TextWriter out("SECTRES.1");
            for (int i = 0; i < 10000; ++i) out.writeNumberRecord(i);
            out.commit();
        });
    }
    EXPECT_EQ(number, failureNumberForErrno(EFBIG));
    EXPECT_EQ(readFile("SECTRES.1"), old);
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"SECTRES.1"});
}

TEST_F(FilesTest, RenameFailingAtCommitRemovesTheTemporaryFile) {
    TextWriter out("OUT.TXT");
    out.writeRecord("new");
    // Something else takes the name meanwhile: a directory cannot be replaced.
    fs::create_directories("OUT.TXT/inner");
    EXPECT_EQ(failureOf([&] { out.commit(); }), failureNumberForErrno(EISDIR));
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"OUT.TXT"});
    EXPECT_EQ(namesIn("OUT.TXT"), std::vector<std::string>{"inner"});
}

TEST_F(FilesTest, ReadOnlyFileOrDirectoryIsPermissionDenied) {
    const testing::PermissionBitsHonoured honoured;
    fs::create_directory("ro");
    writeFile("ro/OLD.TXT", "old\r\n");
    writeFile("LOCKED.TXT", "locked\r\n");
    ::chmod("LOCKED.TXT", 0444);
    ::chmod("ro", 0555);
    EXPECT_EQ(failureOf([] { TextWriter out("RO\\NEW.TXT"); }), err::kPermissionDenied);
    EXPECT_EQ(failureOf([] { TextWriter out("RO\\OLD.TXT"); }), err::kPermissionDenied);
    EXPECT_EQ(failureOf([] { TextWriter out("LOCKED.TXT"); }), err::kPermissionDenied);
    ::chmod("ro", 0755);
    EXPECT_EQ(namesIn("ro"), std::vector<std::string>{"OLD.TXT"});
    EXPECT_EQ(readFile("LOCKED.TXT"), "locked\r\n");
}

// Under a session's lock a directory is listed once for the lookups
// without regard to case that follow, and the listing follows this
// process's own changes: a file it made is found, one it replaced is
// replaced again under its own name.
TEST_F(FilesTest, TheSessionsListingFollowsTheFilesThisProcessWrites) {
    writeFile("Old.Txt", "old\r\n");
    markChangesFinished(".");
    EXPECT_EQ(failureOf([] { TextReader in("MISSING.TXT"); }), err::kFileNotFound);
    {
        TextWriter out("OLD.TXT");
        out.writeRecord("newer");
        out.commit();
    }
    EXPECT_EQ(failureOf([] { TextReader in("NEW.TXT"); }), err::kFileNotFound);
    {
        TextWriter out("New.Txt");
        out.writeRecord("made");
        out.commit();
    }
    EXPECT_EQ(TextReader("NEW.TXT").readLine(), "made");
    EXPECT_EQ(TextReader("old.txt").readLine(), "newer");
    forgetFinishedChanges();
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"New.Txt", "Old.Txt"}));
}

// A writer made right after a read, under the lock, trusts the look the read took
// only for that very file: another file it writes is looked at itself.
TEST_F(FilesTest, AWriterTakesTheReadersLookOnlyForTheFileJustRead) {
    writeFile("READ.TXT", "read\r\n");
    ::chmod("READ.TXT", 0600);
    writeFile("PLAIN", "");
    markChangesFinished(".");
    for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(TextReader("READ.TXT").readLine(), "read");
    {
        TextWriter out("OTHER.TXT", TextWriter::OldFile::kAsJustRead);
        out.writeRecord("other");
        out.commit();
    }
    EXPECT_EQ(TextReader("READ.TXT").readLine(), "read");
    {
        TextWriter out("READ.TXT", TextWriter::OldFile::kAsJustRead);
        out.writeRecord("again");
        out.commit();
    }
    forgetFinishedChanges();
    struct stat other {
    }, plain{}, read{};
    ASSERT_EQ(::stat("OTHER.TXT", &other), 0);
    ASSERT_EQ(::stat("PLAIN", &plain), 0);
    ASSERT_EQ(::stat("READ.TXT", &read), 0);
    EXPECT_EQ(other.st_mode & 07777, plain.st_mode & 07777);
    EXPECT_EQ(read.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile("READ.TXT"), "again\r\n");
}

// A replaced file keeps its mode whatever the umask takes of a new one's,
// also where a file written before it in the same change showed what the
// umask takes.
TEST_F(FilesTest, AReplacedFileKeepsItsModeUnderEveryUmask) {
    for (const mode_t mask : {022, 077, 0}) {
        writeFile("SEEN.TXT", "seen\r\n");
        writeFile("KEPT.TXT", "kept\r\n");
        writeFile("ALSO.TXT", "also\r\n");
        ::chmod("KEPT.TXT", 0644);
        ::chmod("ALSO.TXT", 0640);
        const mode_t before = ::umask(mask);
        markChangesFinished(".");
        for (const char* name : {"SEEN.TXT", "ALSO.TXT"}) TextReader(name).close();  // remembered
        {
            ChangeSet change;
            for (const char* name : {"SEEN.TXT", "KEPT.TXT", "ALSO.TXT"}) {
                TextWriter out(name);
                out.writeRecord("new");
                change.add(out);
            }
            change.commit();
        }
        forgetFinishedChanges();
        ::umask(before);
        struct stat kept {
        }, also{};
        ASSERT_EQ(::stat("KEPT.TXT", &kept), 0);
        ASSERT_EQ(::stat("ALSO.TXT", &also), 0);
        EXPECT_EQ(kept.st_mode & 07777, 0644u) << "umask " << std::oct << mask;
        EXPECT_EQ(also.st_mode & 07777, 0640u) << "umask " << std::oct << mask;
        EXPECT_EQ(readFile("KEPT.TXT"), "new\r\n");
        // The memo holds the new bytes of the file it took once in place.
        EXPECT_EQ(TextReader("ALSO.TXT").readLine(), "new");
    }
}

// Under a session's lock the chain skips the check of a file it found
// writable (or made) while it stays the same file: made read-only since,
// it is another file to the memo, and the check refuses it again.
TEST_F(FilesTest, AFileMadeReadOnlyAfterTheChainWroteItIsRefused) {
    const testing::PermissionBitsHonoured honoured;
    writeFile("SECT.NUM", " 1 \r\n");
    markChangesFinished(".");
    TextReader(std::string("SECT.NUM")).close();  // the memo takes it
    for (const long number : {2, 3}) {
        TextWriter out("SECT.NUM");
        out.writeNumberRecord(number);
        out.commit();
    }
    // Read again first: a writer made later, as this one, looks again.
    EXPECT_EQ(TextReader("SECT.NUM").readLine(), " 3 ");
    ::chmod("SECT.NUM", 0444);
    EXPECT_EQ(failureOf([] { TextWriter out("SECT.NUM"); }), err::kPermissionDenied);
    forgetFinishedChanges();
    EXPECT_EQ(readFile("SECT.NUM"), " 3 \r\n");
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"SECT.NUM"});
}

}  // namespace
}  // namespace proctor
