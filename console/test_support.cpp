/*
 * Gives tests a headless console fed by a key script, a way to run a program body in-process until
 * it ends, and small file helpers. A body leaves by returning or by throwing, and runToEnd turns a
 * hand-off, a program end or a failure into an Outcome that a test can compare. Temporary
 * directories go into one static list and are deleted when the process exits normally.
 */
#include "console/test_support.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/failure.h"

namespace proctor::testing {

namespace fs = std::filesystem;

namespace {

struct TempDirs {
    std::vector<fs::path> paths;
    ~TempDirs() {
        std::error_code ignored;
        for (const fs::path& p : paths) {
            // A directory without write permission could not be emptied, so the owner's rights
            // come back first. Errors are dropped because nothing may throw out of a destructor.
            fs::permissions(p, fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all(p, ignored);
        }
    }
};

TempDirs& tempDirs() {
    static TempDirs dirs;
    return dirs;
}

std::string upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for a negative char, hence the inner cast.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

TestConsole makeTestConsole(std::string_view script, std::string programName,
                            std::vector<std::string> missing) {
    auto backend = std::make_unique<HeadlessBackend>(programName, parseKeyScript(script, "script"));
    // Taken before the move below; the console then owns the backend, so this pointer must not be
    // used after the console is gone.
    HeadlessBackend* raw = backend.get();
    ProgramFinder finder = [missing](std::string_view name) -> std::string {
        for (const std::string& m : missing) {
            // An empty path stands for a program that is not found. Names match in any case;
            // otherwise "pong" becomes /test-bin/PONG.
            if (strcasecmp(m.c_str(), std::string(name).c_str()) == 0) return {};
        }
        return "/test-bin/" + upper(name);
    };
    TestConsole test;
    test.console = std::make_unique<Console>(std::move(programName), std::move(backend), finder);
    test.backend = raw;
    return test;
}

Outcome runToEnd(Console& console, const std::function<void(Console&)>& body) {
    Outcome outcome;
    try {
        body(console);
    } catch (const HandOff& handOff) {
        outcome.kind = Outcome::Kind::HandOff;
        outcome.program = handOff.program();
    } catch (const ProgramEnd& end) {
        auto* headless = dynamic_cast<HeadlessBackend*>(&console.backend());
        // Status 3 may also be the program's own, so it means out of keys only when the script is
        // used up too.
        const bool outOfKeys = end.status == 3 && headless && headless->scriptUsedUp();
        outcome.kind = outOfKeys ? Outcome::Kind::OutOfKeys : Outcome::Kind::End;
        outcome.status = end.status;
    } catch (const Failure& failure) {
        outcome.kind = Outcome::Kind::Failure;
        outcome.status = failure.number();
    }
    return outcome;
}

std::string makeTempDir(bool enter) {
    std::string pattern = (fs::temp_directory_path() / "proctor-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real path from here on.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
    tempDirs().paths.emplace_back(pattern);
    if (enter) fs::current_path(pattern);
    return pattern;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string dosText(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace proctor::testing
