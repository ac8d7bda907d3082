// SPDX-License-Identifier: MIT
#include "tests/scenarios/scenario.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "tests/scenarios/transcript.h"
#include "tests/support/child_process.h"

namespace scenarios {

namespace fs = std::filesystem;

namespace {

// A scenario that takes longer than this has hung.
constexpr auto kTimeLimit = std::chrono::seconds(120);

// A file that cannot be opened reads as empty text, not as an error. Callers that must tell a
// missing file from an empty one check for it first, as compareFile does.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Splits a statement into words; "..." is one word without its quotes.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
        } else if (line[i] == '#') {
            // A # opens a comment only where a word could begin: a#b stays one word, and a #
            // inside quotes is kept.
            break;
        } else if (line[i] == '"') {
            std::string word;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Within quotes a backslash takes the next character as it is, so \" puts a quote
                // into the word.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                word += line[i];
            }
            // Steps over the closing quote. When the quote is never closed this goes one past the
            // end, which the loop condition also accepts as finished.
            ++i;
            out.push_back(word);
        } else {
            const size_t end = line.find_first_of(" \t", i);
            out.push_back(line.substr(i, end - i));
            i = end == std::string::npos ? line.size() : end;
        }
    }
    return out;
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would be found at every step and the loop would not
// end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Where a check looked: the row is marked and the wanted text is shown
// under it, in the text or the colour half, at its column.
struct Mark {
    // Rows and columns count from 1; row 0, the default, marks nothing.
    int row = 0;
    int column = 0;
    std::string want;
    bool colours = false;
};

// Prints each row's text and its colours side by side under the frame's header. With the default
// mark it is a plain dump of the frame.
std::string showFrame(const Frame& f, const Mark& mark = {}) {
    std::string out = f.header + "\n";
    for (size_t r = 0; r < f.rows.size(); ++r) {
        const bool marked = mark.row == static_cast<int>(r) + 1;
        char label[24];
        // The label is four characters wide for two-digit rows (mark, number, bar), the same as
        // the word "want" below, so the wanted text lands under its column.
        std::snprintf(label, sizeof label, "%c%2zu|", marked ? '>' : ' ', r + 1);
        out += label + f.rows[r] + "|  " + f.colours[r] + "\n";
        if (marked) {
            // The colour half begins after 80 cells of text and the three characters "|  ". Column
            // 5 of the colours is therefore 83 + 4 = 87 blanks behind "want".
            const int offset = mark.colours ? 80 + 3 : 0;
            out += "want" + std::string(static_cast<size_t>(offset + mark.column - 1), ' ') +
                   mark.want + "\n";
        }
    }
    return out + "sound: " + f.sound + "\n";
}

// Bytes as they can be read in a message: CR and LF named, other control
// and non-ASCII bytes in hex, a line break after each LF.
std::string visible(const std::string& bytes) {
    std::string out;
    // Unsigned, so that bytes from 128 up compare as large numbers and print as two hex digits
    // instead of a sign-extended value.
    for (unsigned char c : bytes) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n\n";
        } else if (c < 32 || c > 126 || c == '\\') {
            // The backslash itself is written as \x5C, so an escape in the message cannot be
            // mistaken for characters that stood in the file.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    // Ends an unfinished last line so that the next heading starts on its own. This break has no
    // \n shown before it, which tells it from a real one.
    if (!out.empty() && out.back() != '\n') out += "\n";
    return out;
}

std::string fileDifference(const std::string& name, const std::string& want,
                           const std::string& got) {
    size_t at = 0;
    while (at < want.size() && at < got.size() && want[at] == got[at]) ++at;
    const long line = 1 + std::count(want.begin(), want.begin() + static_cast<long>(at), '\n');
    return name + " differs from byte " + std::to_string(at) + " (line " + std::to_string(line) +
           "; " + std::to_string(want.size()) + " bytes expected, " + std::to_string(got.size()) +
           " written):\n--- expected\n" + visible(want) + "--- written\n" + visible(got);
}

// The run's errors land in stderr.txt of the work directory, kept with it.
int runProgram(const std::string& path, const fs::path& work, const std::vector<std::string>& env) {
    const proctor::testing::ChildRun run =
        proctor::testing::runChild(path, {}, work, {env, kTimeLimit});
    std::ofstream(work / "stderr.txt", std::ios::binary) << run.err;
    return run.status;
}

// Every path under `dir`, relative to it, but the runner's own files.
std::vector<std::string> listing(const fs::path& dir) {
    static const std::vector<std::string> own = {"transcript.txt", "programs.txt", "stderr.txt"};
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(entry.path(), dir).generic_string();
        // The whole relative path is compared, so only the runner's files at the top are left out;
        // a stderr.txt in a subfolder is still listed.
        if (std::find(own.begin(), own.end(), name) == own.end()) names.push_back(name);
    }
    // runUnguarded takes the difference of two listings with std::set_difference, which needs both
    // sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// A directory of the programs but the named ones: a hand-off finds its
// program beside the running one, so the run starts from here. Hard links
// where the file system allows, copies elsewhere.
std::string programsWithout(const fs::path& binDir, const fs::path& dir,
                            const std::vector<std::string>& left) {
    // An unknown name is refused, or a misspelt one would leave every program in place and the
    // scenario would test nothing.
    for (const std::string& name : left) {
        if (!fs::exists(binDir / name)) throw std::runtime_error("no program " + name);
    }
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(binDir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(left.begin(), left.end(), name) != left.end()) continue;
        // The error_code form reports a failed link without throwing, which leaves room for the
        // copy; a copy that fails does throw.
        std::error_code linked;
        fs::create_hard_link(entry.path(), dir / name, linked);
        if (linked) fs::copy_file(entry.path(), dir / name);
    }
    return dir.string();
}

// Holds the check statements against what the run left: its files, the names it created and its
// frames. The statements depend on their order, because "frame" selects the frame that later text,
// colour, cursor, sound, program and event checks read.
class Checker {
  public:
    Checker(const fs::path& folder, const fs::path& work, const fs::path& sample,
            std::vector<Frame> frames, std::vector<std::string> created)
        : folder_(folder),
          work_(work),
          sample_(sample),
          frames_(std::move(frames)),
          created_(std::move(created)) {}

    // A statement with a missing or malformed argument throws from at() or stol; caught here, it
    // fails by itself and the later ones still run. `w` must hold at least the verb, which the
    // reader ensures by skipping empty lines.
    void check(const std::vector<std::string>& w, int line, Result& result) {
        try {
            checkOne(w, line, result);
        } catch (const std::exception& e) {
            fail(result, line, "cannot read statement " + w[0] + " (" + e.what() + ")");
        }
    }

  private:
    void fail(Result& result, int line, const std::string& message, const Mark* mark = nullptr) {
        result.passed = false;
        std::string text = "expect:" + std::to_string(line) + ": " + message + "\n";
        // The frame is shown only when the caller passes a mark and a frame is selected.
        if (mark && frame_) text += showFrame(*frame_, *mark);
        result.messages.push_back(text);
    }

    void compareFile(const std::string& name, const fs::path& wantPath, int line, Result& result) {
        // Both files are looked for first, because readAll would turn a missing one into an empty
        // text and a missing pair into a match.
        if (!fs::exists(wantPath)) return fail(result, line, wantPath.string() + " is missing");
        if (!fs::exists(work_ / name)) return fail(result, line, name + " was not written");
        const std::string want = readAll(wantPath);
        const std::string got = readAll(work_ / name);
        if (got != want) fail(result, line, fileDifference(name, want, got));
    }

    void checkOne(const std::vector<std::string>& w, int line, Result& result) {
        const std::string& verb = w[0];
        // Passed to fail() to have the whole frame shown with no row marked.
        const Mark noMark;
        // An unknown word must be caught here: further down it would be reported as lacking a
        // frame or, with one selected, pass without a check. A new verb needs an entry here as
        // well as its branch.
        static const std::vector<std::string> known = {"file",   "unchanged", "absent",  "stderr",
                                                       "frame",  "program",   "event",   "sound",
                                                       "cursor", "text",      "colours", "created"};
        if (std::find(known.begin(), known.end(), verb) == known.end())
            return fail(result, line, "unknown statement " + verb);
        if (verb == "file") {
            compareFile(w.at(1), folder_ / "expected" / w.at(1), line, result);
        } else if (verb == "unchanged") {
            // As the scenario's data/ or, failing that, the sample gave it.
            const fs::path own = folder_ / "data" / w.at(1);
            compareFile(w[1], fs::exists(own) ? own : sample_ / w[1], line, result);
        } else if (verb == "absent") {
            if (fs::exists(work_ / w.at(1))) fail(result, line, w[1] + " exists");
        } else if (verb == "created") {
            // The list must be complete, and folders count too: a run that writes out/a in a new
            // folder creates both "out" and "out/a". Without names the statement demands that
            // nothing was created.
            std::vector<std::string> want(w.begin() + 1, w.end());
            std::sort(want.begin(), want.end());
            if (created_ != want) {
                std::string got;
                for (const std::string& name : created_) got += " " + name;
                fail(result, line, "the run created:" + (got.empty() ? " nothing" : got));
            }
        } else if (verb == "stderr") {
            const std::string errors = readAll(work_ / "stderr.txt");
            if (errors.find(w.at(1)) == std::string::npos)
                fail(result, line, "standard error lacks \"" + w[1] + "\": " + errors);
        } else if (verb == "frame") {
            const std::string& which = w.at(1);
            const long size = static_cast<long>(frames_.size());
            const long n = which == "last" ? 0 : std::stol(which);
            // Frames count from 1, and negative numbers count back from the last. With five
            // frames, "last" is index 4, 1 is index 0 and -1 is index 3, the one before the last;
            // 0 gives -1 and selects nothing.
            const long index = which == "last" ? size - 1 : n < 0 ? size - 1 + n : n - 1;
            // A failed selection clears the frame, so the checks after it fail too and do not read
            // the frame chosen earlier.
            frame_ = index >= 0 && index < size ? &frames_[index] : nullptr;
            if (!frame_) {
                fail(result, line,
                     "no frame " + which + " (" + std::to_string(size) + " frames)" +
                         (frames_.empty() ? "" : "; the last:\n" + showFrame(frames_.back())));
            }
        } else if (!frame_) {
            fail(result, line, "no frame selected for " + verb);
        } else if (verb == "program" || verb == "event" || verb == "sound" || verb == "cursor") {
            const std::string& got = verb == "program"  ? frame_->program
                                     : verb == "event"  ? frame_->event
                                     : verb == "cursor" ? frame_->cursor
                                                        : frame_->sound;
            if (got != w.at(1))
                fail(result, line, verb + " is \"" + got + "\", expected \"" + w[1] + "\"",
                     &noMark);
        } else if (verb == "text" || verb == "colours") {
            const int row = std::stoi(w.at(1));
            const int column = std::stoi(w.at(2));
            const std::string& want = w.at(3);
            // Must come before the rows are indexed with row - 1 below.
            if (row < 1 || row > 25 || column < 1 || column > 80)
                return fail(result, line, "no cell " + w[1] + "," + w[2]);
            const std::string& source =
                verb == "text" ? frame_->rows[row - 1] : frame_->colours[row - 1];
            // Takes just as many characters as are wanted, so a check says nothing about the rest
            // of the row.
            const std::string got = rowSlice(source, column, characterCount(want));
            if (got != want) {
                const Mark mark{row, column, want, verb == "colours"};
                fail(result, line,
                     verb + " at " + w[1] + "," + w[2] + " is \"" + got + "\", expected \"" + want +
                         "\"",
                     &mark);
            }
        }
    }

    fs::path folder_;
    fs::path work_;
    fs::path sample_;
    std::vector<Frame> frames_;
    std::vector<std::string> created_;
    // Points into frames_, which must not change once checks have begun; null until a "frame"
    // statement finds its frame.
    const Frame* frame_ = nullptr;
};

}  // namespace

namespace {

// Reads all of "expect" first, taking set-up statements at once and keeping the others as checks.
// Then it fills the work directory, runs the program, compares exit status and programs, and hands
// the frames and created names to a Checker. Exceptions are left to runScenario.
Result runUnguarded(const std::string& folderName, const std::string& binDir,
                    const std::string& sampleDir) {
    const fs::path folder(folderName);
    Result result;
    const fs::path work =
        fs::temp_directory_path() /
        ("proctor-scenario-" + folder.filename().string() + "-" + std::to_string(getpid()));
    // The process id keeps scenarios run side by side apart, but ids come round again, so what an
    // earlier run left under this name goes first.
    fs::remove_all(work);
    fs::create_directories(work);

    std::vector<std::pair<int, std::vector<std::string>>> checks;
    std::vector<std::string> env;
    std::vector<std::string> removals;
    std::vector<std::string> directories;
    std::vector<std::string> withoutPrograms;
    std::string program;
    // Negative means that no status was asked for, and the comparison below is skipped.
    int wantStatus = -1;
    std::vector<std::string> wantPrograms;
    std::istringstream expect(readAll(folder / "expect"));
    int lineNumber = 0;
    for (std::string line; std::getline(expect, line);) {
        ++lineNumber;
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        if (w[0] == "sample") {
            if (!fs::is_directory(sampleDir))
                return {false,
                        {"expect:" + std::to_string(lineNumber) +
                         ": the sample test is not built in " + sampleDir}};
            // Copied while the statements are still being read, whereas data/ waits until after
            // the loop. The scenario's own files therefore replace the sample's wherever "sample"
            // stands.
            fs::copy(sampleDir, work,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            fs::remove(work / ".built");
        } else if (w[0] == "run") {
            program = w.at(1);
        } else if (w[0] == "env") {
            // The work path holds the process id and cannot be written down beforehand, hence the
            // placeholder.
            env.push_back(replaceAll(w.at(1), "{work}", work.string()));
        } else if (w[0] == "mkdir") {
            directories.push_back(w.at(1));
        } else if (w[0] == "remove") {
            removals.push_back(w.at(1));
        } else if (w[0] == "without") {
            withoutPrograms.push_back(w.at(1));
        } else if (w[0] == "status") {
            wantStatus = std::stoi(w.at(1));
        } else if (w[0] == "programs") {
            // A second "programs" statement replaces the first, unlike env, mkdir, remove and
            // without, which add up.
            wantPrograms.assign(w.begin() + 1, w.end());
        } else {
            // Anything unknown is kept too, and the Checker reports it under this line number.
            checks.emplace_back(lineNumber, w);
        }
    }
    if (fs::exists(folder / "data")) {
        fs::copy(folder / "data", work,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // Runs after both copies, so a scenario can take away a file of the sample. Removing what is
    // not there fails, which shows up a misspelt name.
    for (const std::string& name : removals) {
        if (!fs::remove(work / name))
            return {false, {"expect: remove " + name + ": no such file to remove"}};
    }
    // Comes after the removals, so that a directory can take the place of a file just removed.
    for (const std::string& name : directories) {
        std::error_code failed;
        fs::create_directories(work / name, failed);
        if (failed) return {false, {"expect: mkdir " + name + ": " + failed.message()}};
    }
    // The keys come from the scenario's folder; the transcript and the program log go to the work
    // directory, where they are read back below under the same names.
    env.push_back("PROCTOR_KEYS=" + (folder / "keys").string());
    env.push_back("PROCTOR_TRANSCRIPT=" + (work / "transcript.txt").string());
    env.push_back("PROCTOR_PROGRAM_LOG=" + (work / "programs.txt").string());
    if (program.empty()) return {false, {"expect: no run statement"}};

    std::string bin = binDir;
    if (!withoutPrograms.empty()) {
        try {
            bin = programsWithout(binDir, work / "bin", withoutPrograms);
        } catch (const std::exception& e) {
            return {false, {std::string("expect: without: ") + e.what()}};
        }
    }
    // Taken after all set-up, so copied files, made directories and the reduced set of programs do
    // not count as created by the run.
    const std::vector<std::string> before = listing(work);
    const int status = runProgram(bin + "/" + program, work, env);
    std::vector<std::string> created;
    const std::vector<std::string> after = listing(work);
    // Keeps the names only in the later listing: a, b before and a, c after gives c. A file
    // changed in place does not appear; that is for "unchanged" or "file" to find.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(created));
    std::vector<Frame> frames;
    try {
        // Without readable frames no check can be made, so the run ends here and its directory
        // stays.
        frames = parseTranscript(readAll(work / "transcript.txt"));
    } catch (const std::exception& e) {
        return {false, {e.what(), "work directory kept: " + work.string()}};
    }
    const std::string errors = readAll(work / "stderr.txt");
    if (wantStatus >= 0 && status != wantStatus) {
        result.passed = false;
        result.messages.push_back(
            (status < 0 ? "timed out" : "exit status " + std::to_string(status)) + ", expected " +
            std::to_string(wantStatus) + "\nstderr: " + errors +
            (frames.empty() ? "" : "last frame:\n" + showFrame(frames.back())));
    }
    // The log is compared name by name in order, so a program that runs twice must be listed
    // twice.
    if (!wantPrograms.empty()) {
        std::vector<std::string> ran;
        std::istringstream log(readAll(work / "programs.txt"));
        for (std::string name; log >> name;) ran.push_back(name);
        if (ran != wantPrograms) {
            auto join = [](const std::vector<std::string>& names) {
                std::string out;
                for (const std::string& name : names) out += " " + name;
                return out;
            };
            result.passed = false;
            result.messages.push_back(
                "programs ran:" + join(ran) + "\nexpected:    " + join(wantPrograms) +
                (frames.empty() ? "" : "\nlast frame:\n" + showFrame(frames.back())));
        }
    }
    // The frames are moved away here, so the messages above that show the last frame have to come
    // before this.
    Checker checker(folder, work, sampleDir, std::move(frames), std::move(created));
    // In the order of the file, since a selected frame holds for the statements that follow it.
    for (const auto& [line, w] : checks) checker.check(w, line, result);
    if (result.passed)
        fs::remove_all(work);
    else
        result.messages.push_back("work directory kept: " + work.string());
    return result;
}

}  // namespace

// Turns an exception into a failed Result, so callers need no handling of their own for a scenario
// that cannot be set up.
Result runScenario(const std::string& folder, const std::string& binDir,
                   const std::string& sampleDir) {
    try {
        return runUnguarded(folder, binDir, sampleDir);
    } catch (const std::exception& e) {
        // A statement without its argument, a number that is none, a file
        // that cannot be copied.
        return {false, {std::string("the scenario cannot be run: ") + e.what()}};
    }
}

}  // namespace scenarios
