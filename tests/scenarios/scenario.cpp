#include "tests/scenarios/scenario.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/scenarios/transcript.h"

namespace scenarios {

namespace fs = std::filesystem;

namespace {

// A scenario that takes longer than this has hung.
constexpr auto kTimeLimit = std::chrono::seconds(120);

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
        } else if (line[i] == '"') {
            std::string word;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                word += line[i];
            }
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

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string showFrame(const Frame& f) {
    std::string out = f.header + "\n";
    for (size_t r = 0; r < f.rows.size(); ++r) {
        char label[24];
        std::snprintf(label, sizeof label, "%2zu|", r + 1);
        out += label + f.rows[r] + "|  " + f.colours[r] + "\n";
    }
    return out + "sound: " + f.sound + "\n";
}

int runProgram(const std::string& path, const fs::path& work, const std::vector<std::string>& env) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.c_str()) != 0) _exit(126);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        freopen("stderr.txt", "w", stderr);
        execl(path.c_str(), path.c_str(), nullptr);
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Checker {
  public:
    Checker(const fs::path& folder, const fs::path& work, std::vector<Frame> frames)
        : folder_(folder), work_(work), frames_(std::move(frames)) {}

    void check(const std::vector<std::string>& w, int line, Result& result) {
        auto fail = [&](const std::string& message, bool withFrame = true) {
            result.passed = false;
            std::string text = "expect:" + std::to_string(line) + ": " + message + "\n";
            if (withFrame && frame_) text += showFrame(*frame_);
            result.messages.push_back(text);
        };
        const std::string& verb = w[0];
        if (verb == "file") {
            const std::string want = readAll(folder_ / "expected" / w.at(1));
            if (!fs::exists(work_ / w.at(1))) return fail(w[1] + " was not written", false);
            const std::string got = readAll(work_ / w.at(1));
            if (got != want)
                fail(w[1] + " differs:\n--- expected\n" + want + "--- got\n" + got, false);
        } else if (verb == "frame") {
            const std::string& which = w.at(1);
            long n = which == "last" ? -0 : std::stol(which);
            long index = which == "last" ? static_cast<long>(frames_.size()) - 1
                         : n < 0         ? static_cast<long>(frames_.size()) - 1 + n
                                         : n - 1;
            frame_ =
                index >= 0 && index < static_cast<long>(frames_.size()) ? &frames_[index] : nullptr;
            if (!frame_)
                fail("no frame " + which + " (" + std::to_string(frames_.size()) + " frames)",
                     false);
        } else if (!frame_) {
            fail("no frame selected for " + verb, false);
        } else if (verb == "program" || verb == "event" || verb == "sound") {
            const std::string& got = verb == "program" ? frame_->program
                                     : verb == "event" ? frame_->event
                                                       : frame_->sound;
            if (got != w.at(1)) fail(verb + " is \"" + got + "\", expected \"" + w[1] + "\"");
        } else if (verb == "text" || verb == "colours") {
            const int row = std::stoi(w.at(1));
            const int column = std::stoi(w.at(2));
            const std::string& want = w.at(3);
            if (row < 1 || row > 25) return fail("no row " + w[1], false);
            const std::string& source =
                verb == "text" ? frame_->rows[row - 1] : frame_->colours[row - 1];
            const std::string got = rowSlice(source, column, characterCount(want));
            if (got != want) {
                fail(verb + " at " + w[1] + "," + w[2] + " is \"" + got + "\", expected \"" + want +
                     "\"");
            }
        } else {
            fail("unknown statement " + verb, false);
        }
    }

  private:
    fs::path folder_;
    fs::path work_;
    std::vector<Frame> frames_;
    const Frame* frame_ = nullptr;
};

}  // namespace

Result runScenario(const std::string& folderName, const std::string& binDir,
                   const std::string& sampleDir) {
    const fs::path folder(folderName);
    Result result;
    const fs::path work =
        fs::temp_directory_path() /
        ("proctor-scenario-" + folder.filename().string() + "-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    std::vector<std::pair<int, std::vector<std::string>>> checks;
    std::vector<std::string> env;
    std::string program;
    int wantStatus = -1;
    std::vector<std::string> wantPrograms;
    std::istringstream expect(readAll(folder / "expect"));
    int lineNumber = 0;
    for (std::string line; std::getline(expect, line);) {
        ++lineNumber;
        line = line.substr(0, line.find('#') == 0 ? 0 : line.size());
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        if (w[0] == "sample") {
            fs::copy(sampleDir, work,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        } else if (w[0] == "run") {
            program = w.at(1);
        } else if (w[0] == "env") {
            env.push_back(replaceAll(w.at(1), "{work}", work.string()));
        } else if (w[0] == "mkdir") {
            fs::create_directories(work / w.at(1));
        } else if (w[0] == "status") {
            wantStatus = std::stoi(w.at(1));
        } else if (w[0] == "programs") {
            wantPrograms.assign(w.begin() + 1, w.end());
        } else {
            checks.emplace_back(lineNumber, w);
        }
    }
    if (fs::exists(folder / "data")) {
        fs::copy(folder / "data", work,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    env.push_back("PROCTOR_KEYS=" + (folder / "keys").string());
    env.push_back("PROCTOR_TRANSCRIPT=" + (work / "transcript.txt").string());
    env.push_back("PROCTOR_PROGRAM_LOG=" + (work / "programs.txt").string());
    if (program.empty()) return {false, {"expect: no run statement"}};

    const int status = runProgram(binDir + "/" + program, work, env);
    std::vector<Frame> frames;
    try {
        frames = parseTranscript(readAll(work / "transcript.txt"));
    } catch (const std::exception& e) {
        return {false, {e.what()}};
    }
    const std::string errors = readAll(work / "stderr.txt");
    if (wantStatus >= 0 && status != wantStatus) {
        result.passed = false;
        result.messages.push_back(
            "exit status " + std::to_string(status) + ", expected " + std::to_string(wantStatus) +
            "\nstderr: " + errors +
            (frames.empty() ? "" : "last frame:\n" + showFrame(frames.back())));
    }
    if (!wantPrograms.empty()) {
        std::vector<std::string> ran;
        std::istringstream log(readAll(work / "programs.txt"));
        for (std::string name; log >> name;) ran.push_back(name);
        if (ran != wantPrograms) {
            std::string got;
            for (const std::string& name : ran) got += " " + name;
            result.passed = false;
            result.messages.push_back("programs ran:" + got);
        }
    }
    Checker checker(folder, work, std::move(frames));
    for (const auto& [line, w] : checks) checker.check(w, line, result);
    if (result.passed)
        fs::remove_all(work);
    else
        result.messages.push_back("work directory kept: " + work.string());
    return result;
}

}  // namespace scenarios
