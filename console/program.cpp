// SPDX-License-Identifier: MIT
#include "console/program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

#include "console/carried_state.h"
#include "console/failure.h"
#include "console/hand_off.h"
#include "console/headless.h"
#include "console/key_script.h"
#include "console/printable_text.h"
#include "console/session_lock.h"
#include "console/terminal/terminal.h"

namespace proctor {

namespace {

// The message quotes names and texts from outside (the data path prefix,
// a key script's token): they reach the terminal as visible escapes.
void report(const char* programName, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", programName, printableText(message).c_str());
}

// Read straight, to its end: any file the user names (a pipe too), with
// no stream buffer between. As before, a read that fails ends the text
// where it stopped. Out of line: its buffer would otherwise deepen the
// stack of every headless start, the many that are handed their script.
[[gnu::noinline]] std::vector<ScriptToken> readKeyScript(const char* scriptPath) {
    const int fd = ::open(scriptPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw KeyScriptError(std::string("cannot read key script ") + scriptPath + ": " +
                             std::strerror(errno));
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return parseKeyScript(text, scriptPath);
}

std::unique_ptr<Backend> makeHeadless(const char* programName, const char* scriptPath,
                                      bool scriptCarried) {
    std::vector<ScriptToken> script;
    if (!scriptCarried) script = readKeyScript(scriptPath);
    const char* transcript = std::getenv("PROCTOR_TRANSCRIPT");
    // Frames are appended as the run goes; a place that takes none would
    // lose them all without a word, so it stops the run at once. The first
    // program of a chain starts the file afresh, so that an earlier run's
    // frames never precede this one's.
    if (transcript != nullptr && *transcript != '\0') {
        std::FILE* f = std::fopen(transcript, scriptCarried ? "ab" : "wb");
        if (f == nullptr) {
            throw std::runtime_error(std::string("cannot write the transcript ") + transcript +
                                     ": " + std::strerror(errno));
        }
        std::fclose(f);
    }
    return std::make_unique<HeadlessBackend>(programName, std::move(script),
                                             transcript ? transcript : "");
}

// Nothing of the running program is left to handle a failed hand-off.
[[noreturn]] void cannotStart(Console& console, const HandOff& handOff, const std::string& why) {
    console.backend().end(1, console.screen());
    report(console.programName().c_str(), "cannot start " + handOff.path() + ": " + why);
    endSession();
    std::_Exit(1);
}

// Out of line, as little as it is: nothing of the hand-off widens the
// frame that every program runs under.
[[noreturn]] [[gnu::noinline]] void execNext(Console& console, const HandOff& handOff) {
    // Present first: the carried state must describe what the terminal
    // shows after the last frame.
    console.backend().present(console.screen());
    try {
        stashCarriedState(console.screen(), console.functionKeys(), console.backend().saveState());
    } catch (const Failure& failure) {
        cannotStart(console, handOff, failure.what());
    }
    if (handOff.leavesPackage()) {
        console.backend().leavePackage(console.screen());
    } else {
        console.backend().handOff(console.screen());
    }
    char* argv[] = {const_cast<char*>(handOff.program().c_str()), nullptr};
    execv(handOff.path().c_str(), argv);
    cannotStart(console, handOff, Failure(failureNumberForErrno(errno)).what());
}

// PROCTOR_PROGRAM_LOG=FILE: each program appends its name as it starts, so
// that a run can be checked for the programs it went through (a program
// that reads no key leaves no frame in the transcript). The first program
// of a chain starts the file afresh.
void logProgramStart(const char* programName, bool handedOff) {
    const char* path = std::getenv("PROCTOR_PROGRAM_LOG");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, handedOff ? "ab" : "wb")) {
        std::fprintf(f, "%s\n", programName);
        std::fclose(f);
    }
}

std::unique_ptr<CarriedState> takeCarriedStateReported(const char* programName, bool& damaged) {
    try {
        return takeCarriedState();
    } catch (const std::exception& e) {
        report(programName, e.what());
        damaged = true;
        return nullptr;
    }
}

// Out of line: its blank screen would otherwise widen the frame that every
// program runs under.
[[gnu::noinline]] void endOnDamagedState(Backend& backend, const char* programName) {
    backend.end(1, Screen{});
    report(programName, DamagedCarriedState().what());
}

}  // namespace

int runConsoleProgram(const char* programName, const std::function<void(Console&)>& body) {
    // However this program ends, unless it hands off, the session ends
    // with it.
    struct SessionEnd {
        ~SessionEnd() { endSession(); }
    } sessionEnd;
    bool carriedDamaged = false;
    // On the heap, and let go once the console holds it: the state holds a
    // whole screen, which as a local here would keep a page of stack
    // touched under the whole program.
    std::unique_ptr<CarriedState> carried = takeCarriedStateReported(programName, carriedDamaged);
    if (carriedDamaged) return 1;
    const bool handedOff = carried != nullptr;
    std::unique_ptr<Backend> backend;
    try {
        logProgramStart(programName, handedOff);
        if (const char* keys = std::getenv("PROCTOR_KEYS")) {
            backend = makeHeadless(programName, keys, handedOff);
        } else {
            backend = makeTerminalBackend(programName, handedOff);
        }
    } catch (const std::exception& e) {
        report(programName, e.what());
        return 1;
    }
    if (handedOff && !backend->restoreState(carried->backendState, carried->screen)) {
        endOnDamagedState(*backend, programName);
        return 1;
    }
    // On the heap too: it holds a whole screen, and this frame lies under
    // every frame of the program.
    const auto held = std::make_unique<Console>(
        programName, std::move(backend), [handedOff](std::string_view name) {
            const std::string directory = runningProgramDirectory(handedOff);
            return directory.empty() ? std::string() : findProgramIn(directory, name);
        });
    Console& console = *held;
    if (handedOff) console.restore(carried->screen, carried->functionKeys);
    carried.reset();

    int status = 0;
    std::string endReport;
    try {
        body(console);
    } catch (const HandOff& handOff) {
        execNext(console, handOff);
    } catch (const ProgramEnd& end) {
        status = end.status;
        endReport = end.report;
    } catch (const Failure& failure) {
        console.backend().end(1, console.screen());
        report(programName, failure.what());
        return 1;
    } catch (const std::exception& e) {
        console.backend().end(1, console.screen());
        report(programName, std::string("internal error: ") + e.what());
        return 1;
    }
    console.backend().end(status, console.screen());
    if (!endReport.empty()) report(programName, endReport);
    return status;
}

}  // namespace proctor

// The C++ runtime's own reaction to an exception that escapes everything
// (std::terminate) names the exception's type, and so links the whole
// demangler: 40 kB of code and 3 kB of pointer tables that every start
// relocates, a page of written data at each start of each program. Nothing
// escapes runConsoleProgram, which takes every exception; a fault that
// still reached std::terminate ends the program by SIGABRT as before
// (the terminal's crash reset answers it), without the runtime's line.
namespace __cxxabiv1 {
std::terminate_handler __terminate_handler = std::abort;
}  // namespace __cxxabiv1
