// SPDX-License-Identifier: MIT
#include "tests/support/test_console.h"

#include <strings.h>

#include <cctype>

#include "console/failure.h"
#include "console/session_lock.h"

namespace proctor::testing {

namespace {

// Sets up a console on a scripted headless backend and turns the way a program leaves it into a
// plain Outcome. Programs leave by throwing, so runToEnd sorts the exceptions by type; a body that
// just returns keeps the default kind, Returned.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

TestConsole makeTestConsole(std::string_view script, std::string programName,
                            std::vector<std::string> missing) {
    auto backend = std::make_unique<HeadlessBackend>(programName, parseKeyScript(script, "script"));
    // The pointer is taken before the backend moves into the console, which owns it from then on.
    HeadlessBackend* raw = backend.get();
    // The finder holds its own copy of the list, as it is used after this function has returned.
    // Names match without regard to case, and an empty path means not found.
    ProgramFinder finder = [missing](std::string_view name) -> std::string {
        for (const std::string& m : missing) {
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
        outcome.leavesPackage = handOff.leavesPackage();
    } catch (const ProgramEnd& end) {
        auto* headless = dynamic_cast<HeadlessBackend*>(&console.backend());
        // Status 3 alone does not prove that the keys ran out, so the script must be used up as
        // well.
        const bool outOfKeys = end.status == 3 && headless && headless->scriptUsedUp();
        outcome.kind = outOfKeys ? Outcome::Kind::OutOfKeys : Outcome::Kind::End;
        outcome.status = end.status;
        outcome.report = end.report;
    } catch (const Failure& failure) {
        outcome.kind = Outcome::Kind::Failure;
        outcome.status = failure.number();
    }
    // No program follows in a test: the session of the run ends with it,
    // and its lock file goes, as after the last program of a chain.
    endSession();
    return outcome;
}

}  // namespace proctor::testing
