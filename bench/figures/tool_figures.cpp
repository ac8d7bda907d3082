// SPDX-License-Identifier: MIT
#include "tool_figures.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

#include "synced_write.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Times the package's command-line tools as whole processes and sets each result beside an aim as
// a table row. A program goes through one fork, exec and wait helper, which reports time, peak
// memory and exit status; a median over several runs steadies the figure. Packing is compared with
// a synced write of its own output, and reading a class with a plain reader of the same files.
// Both groups of rows work under one `tools` folder, where later steps use files that earlier ones
// left.
struct Ran {
    double seconds = 0;
    double maxKb = 0;  // the largest resident size
    int status = -1;
};

// Runs `argv` in `dir`, its output thrown away.
Ran run(const std::vector<std::string>& argv, const fs::path& dir,
        const std::vector<std::string>& environment = {}) {
    // The clock starts before the fork and stops after the wait, so the time covers making the
    // process, the exec, the program and its end.
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The folder changes before execv, so a relative program path or argument is resolved
        // against `dir`, not the caller's folder. 126 and 127 tell a failed chdir from a failed
        // exec.
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Ran ran;
    ran.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes, hence no scaling here.
    ran.maxKb = static_cast<double>(usage.ru_maxrss);
    // A program ended by a signal has no exit code and gets -1, so a test against 0 catches it as
    // well.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// Sorts its own copy and takes the middle value: index 2 of five. An even count gives the upper of
// the two middle values, and no values give -1.
double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// The median time of `runs` runs of `argv`; -1 when one fails.
double medianSeconds(const std::vector<std::string>& argv, const fs::path& dir, int runs,
                     const std::function<void()>& before = {}) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // Runs before the clock in `run` starts, so the preparation costs the figure nothing.
        if (before) before();
        const Ran ran = run(argv, dir);
        if (ran.status != 0) return -1;
        times.push_back(ran.seconds);
    }
    return medianOf(times);
}

// A question bank of `count` items of varied text, the same every time.
std::string questionBank(int count) {
    static const char* const kWords[] = {
        "the",     "of",     "a",        "number", "which",   "value",   "is",     "answer",
        "passage", "writer", "because",  "ratio",  "between", "greater", "than",   "each",
        "table",   "shows",  "given",    "that",   "not",     "first",   "second", "word",
        "line",    "author", "suggests", "result", "sum",     "and",     "or",     "river"};
    uint32_t state = 2024;
    const auto next = [&](uint32_t bound) {
        // The unsigned product wraps modulo 2^32, which the generator relies on. The low bits of
        // such a generator repeat soonest, so the result comes from the upper 16; `bound` must not
        // be zero.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    const auto sentence = [&](int words) {
        std::string text;
        for (int w = 0; w < words; ++w) {
            if (w > 0) text += ' ';
            text += kWords[next(sizeof kWords / sizeof *kWords)];
        }
        return text;
    };
    std::string bank;
    for (int i = 1; i <= count; ++i) {
        // Each item has one right answer (=) and two wrong ones (~), each with feedback after #.
        // The stem has 8 to 19 words, and the blank line ends the item.
        bank += "Question " + std::to_string(i) + ": " + sentence(8 + static_cast<int>(next(12))) +
                "? {=" + sentence(4) + " #Yes. " + sentence(10) + " ~" + sentence(4) + " #No. " +
                sentence(12) + " ~" + sentence(3) + " #No. " + sentence(9) + "}\n\n";
    }
    return bank;
}

std::vector<Row> packRows(const fs::path& dir, const std::string& programDir,
                          const std::string& sourceDir) {
    std::vector<Row> rows;
    const std::string itembank = programDir + "/itembank";
    std::vector<std::string> sample = {itembank, "pack", "-o", (dir / "packed").string()};
    for (const auto& entry : fs::directory_iterator(sourceDir + "/sample/src")) {
        if (entry.path().extension() == ".items") sample.push_back(entry.path().string());
    }
    // Set by hand, not counted from the sources: if the sample gains or loses items, this and the
    // row's label must change together. At 42 items the aim allows 4.2 ms for the whole pack.
    constexpr int kSampleItems = 42;
    const double sampleSeconds = medianSeconds(sample, dir, 5);
    const double sampleEach = sampleSeconds * 1000 / kSampleItems;
    rows.push_back({"itembank pack, the sample (42 items): a item",
                    sampleSeconds < 0 ? "failed" : format("%.3f ms", sampleEach), "at most 0.1 ms",
                    sampleSeconds >= 0 && sampleEach <= 0.1});
    std::vector<double> floors;
    for (int i = 0; i < 5; ++i) {
        floors.push_back(changeSetSyncSeconds(filesOf(dir / "packed"), dir / "floor"));
    }
    // A failed pack makes the floor -1 too, which also keeps the percentage below from dividing by
    // a failed time.
    const double floorSeconds = sampleSeconds < 0 ? -1 : medianOf(floors);
    rows.push_back({"  its files written and synced alone (the disk's floor): a item",
                    floorSeconds < 0
                        ? "failed"
                        : format("%.3f ms", floorSeconds * 1000 / kSampleItems) +
                              format(" (%.0f %% of the pack)", 100 * floorSeconds / sampleSeconds),
                    "(the reference)", true});

    // The unnamed stream closes at the end of this statement, so the whole bank is in the file
    // before the import opens it.
    std::ofstream(dir / "bank.gift") << questionBank(450);
    const Ran imported = run({itembank, "import", "bank.gift", "-o", "src"}, dir);
    std::vector<std::string> large = {itembank, "pack", "-o", (dir / "packed-450").string()};
    for (const auto& entry : fs::directory_iterator(dir / "src")) {
        if (entry.path().extension() == ".items") large.push_back(entry.path().string());
    }
    // The packs are timed only if the import succeeded. At 450 items the aim allows 45 ms a pack.
    const double largeSeconds = imported.status == 0 ? medianSeconds(large, dir, 3) : -1;
    const double largeEach = largeSeconds * 1000 / 450;
    rows.push_back({"itembank pack, a 450-item bank: a item",
                    largeSeconds < 0 ? "failed" : format("%.3f ms", largeEach), "at most 0.1 ms",
                    largeSeconds >= 0 && largeEach <= 0.1});

    const fs::path made = dir / "made";
    // Each of the three runs starts with `made` removed, so each creates the test anew.
    const double newSeconds =
        medianSeconds({programDir + "/proctor", "new", made.string(), "--from", "bank.gift"}, dir,
                      3, [&] { fs::remove_all(made); });
    rows.push_back({"proctor new --from, a 450-item bank",
                    newSeconds < 0 ? "failed" : format("%.3f s", newSeconds), "under 0.1 s",
                    newSeconds >= 0 && newSeconds < 0.1});
    return rows;
}

// The files `proctor results` reads of each student: the attempt histories
// too, of which the student who took section 1 has one (the floor tries
// the other two names as the tool does, and finds none).
const std::vector<std::string> kStudentFiles = {"PARMS.TXT", "SECT.NUM",  "CATNAMES",  "SECTIDX.1",
                                                "SECTIDX.2", "SECTIDX.3", "SECTRES.1", "SECTRES.2",
                                                "SECTRES.3", "SECTDAT.1", "SECTDAT.2", "SECTDAT.3",
                                                "ANSWERS.1", "ANSWERS.2", "ANSWERS.3"};

std::vector<Row> resultsRows(const fs::path& dir, const std::string& binDir,
                             const std::string& programDir, const std::string& sampleDir) {
    constexpr int kStudents = 10000;
    // One student who took section 1, by the real programs; the class is
    // that student's files linked into every student's folder.
    const fs::path one = dir / "student";
    // Without an overwrite option this copy throws if the files are already there, so the work
    // directory must not hold an earlier run's student.
    fs::copy(sampleDir, one, fs::copy_options::recursive);
    std::string keys = "<Enter> 1 <Space>";
    // Fourteen answers: B where i is 0, 3, 6, 9 or 12, and D for the other nine.
    for (int i = 0; i < 14; ++i) keys += i % 3 ? " D <Enter>" : " B <Enter>";
    std::ofstream(dir / "take.keys") << keys << " <Enter>\n";
    run({programDir + "/CHOOSER"}, one, {"PROCTOR_KEYS=" + (dir / "take.keys").string()});
    const fs::path root = dir / "class";
    for (int s = 0; s < kStudents; ++s) {
        const fs::path student = root / ("s" + std::to_string(s));
        fs::create_directories(student);
        for (const std::string& name : kStudentFiles) {
            std::error_code ignored;
            // The error code keeps a name the student lacks from throwing; that link is simply not
            // made. Hard links need one file system, which holds as both folders lie under `dir`,
            // and they let 10,000 students share one copy of the data.
            fs::create_hard_link(one / name, student / name, ignored);
        }
    }
    std::vector<std::string> floorArgv = {binDir + "/READ_FLOOR", root.string()};
    floorArgv.insert(floorArgv.end(), kStudentFiles.begin(), kStudentFiles.end());
    const std::vector<std::string> formats = {"text", "csv", "json", "html"};
    constexpr int kRounds = 3;
    std::vector<double> floor;
    std::vector<std::vector<double>> seconds(formats.size()), memory(formats.size());
    for (int round = 0; round < kRounds; ++round) {
        // The floor runs in the same round as the formats, so a slow spell of the machine tends to
        // weigh on both sides of the ratio.
        floor.push_back(run(floorArgv, dir).seconds);
        for (size_t f = 0; f < formats.size(); ++f) {
            const Ran ran =
                run({programDir + "/proctor-results", "--format", formats[f], root.string()}, dir);
            // A failed run counts as 1e9 s. With three rounds, one failure leaves the median at
            // the slower good run, while two make it 1e9 and the row misses its aim.
            seconds[f].push_back(ran.status == 0 ? ran.seconds : 1e9);
            memory[f].push_back(ran.maxKb);
        }
    }
    std::vector<Row> rows;
    const double floorSeconds = medianOf(floor);
    rows.push_back({"reading a class's files (10,000 students): the floor",
                    format("%.3f s", floorSeconds), "(the reference)", true});
    for (size_t f = 0; f < formats.size(); ++f) {
        const double ratio = medianOf(seconds[f]) / floorSeconds;
        // The peak of the whole process is shared out over the students, so 10 kB each allows
        // about 100,000 kB in all.
        const double perStudent = medianOf(memory[f]) / kStudents;
        rows.push_back({"proctor results, 10,000 students, " + formats[f],
                        format("%.3f s", medianOf(seconds[f])) + format(" = %.2f x", ratio) +
                            format(", %.1f kB a student", perStudent),
                        "at most 1.5 x, 10 kB a student", ratio <= 1.5 && perStudent <= 10});
    }
    return rows;
}

}  // namespace

std::vector<Row> toolRows(const std::string& work, const std::string& binDir,
                          const std::string& programDir, const std::string& sampleDir,
                          const std::string& sourceDir) {
    const fs::path dir = fs::path(work) / "tools";
    fs::create_directories(dir);
    std::vector<Row> rows = packRows(dir, programDir, sourceDir);
    for (Row& row : resultsRows(dir, binDir, programDir, sampleDir)) rows.push_back(row);
    return rows;
}
