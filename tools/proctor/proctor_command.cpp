// SPDX-License-Identifier: MIT
#include "tools/proctor/proctor_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <system_error>

#include "console/hand_off.h"
#include "console/session_lock.h"
#include "tools/cli/nearest_name.h"
#include "tools/proctor/command_line.h"
#include "tools/proctor/layout.h"
#include "tools/proctor/new_test.h"
#include "tools/proctor/process.h"

namespace proctor_cmd {
namespace fs = std::filesystem;

namespace {

constexpr int kUsageStatus = 2;

// The programs start in the test's directory, so a file named relative to
// where proctor was started is made absolute first: the headless console's
// variables mean the same files through proctor as without it.
void anchorPathVariables(const fs::path& cwd) {
    std::vector<std::string> names = {"PROCTOR_KEYS", "PROCTOR_TRANSCRIPT", "PROCTOR_PROGRAM_LOG"};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        names.push_back(std::string("PROCTOR_DRIVE_") + letter);
    }
    for (const std::string& name : names) {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr || *value == '\0' || fs::path(value).is_absolute()) continue;
        setenv(name.c_str(), (cwd / value).lexically_normal().c_str(), 1);
    }
}

// Why the test's directory cannot take a student's results, or "" when it
// can. The permission bits say nothing for root, so a file is made and
// removed: a read-only mount or share refuses it whoever asks.
std::string whyNotWritable(const fs::path& dir) {
    if (access(dir.c_str(), W_OK) != 0) return std::strerror(errno);
    const fs::path probe = dir / (".~probe." + std::to_string(getpid()));
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return {};
}

int runTest(const Invocation& inv, const Layout& layout, std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(inv.dir, ec)) {
        err << "proctor: " << inv.dir << ": no such directory\n";
        // A slip in a command's name reads as a directory.
        if (const std::string near = proctor_cli::nearestName(inv.dir, commandNames());
            !near.empty()) {
            err << "Did you mean: proctor " << near << "\n";
        }
        err << "Make a test there with: proctor new " << inv.dir << "\n";
        return kUsageStatus;
    }
    if (findWithoutCase(inv.dir, "PARMS.TXT").empty()) {
        err << "proctor: " << inv.dir << " holds no test (no PARMS.TXT)\n"
            << "Make one there with: proctor new " << inv.dir << "\n";
        return kUsageStatus;
    }
    // Refused before the splash: a section taken here would be lost at
    // its save.
    if (const std::string why = whyNotWritable(inv.dir); !why.empty()) {
        std::string name = fs::path(inv.dir).lexically_normal().filename().string();
        if (name.empty() || name == "." || name == "..") name = "test";
        err << "proctor: " << inv.dir << " cannot be written (" << why
            << "), so no results could be saved there\n"
            << "Lay out a test in a folder of your own with: proctor new ~/" << name
            << "\n(the sample), or copy this one there: cp -r " << inv.dir << " ~/" << name << "\n";
        return 1;
    }
    const fs::path splash = layout.programsDir / "SPLASH";
    if (access(splash.c_str(), X_OK) != 0) {
        err << "proctor: the programs are not installed (no " << splash.string() << ")\n";
        return 1;
    }
    anchorPathVariables(fs::current_path());
    if (chdir(inv.dir.c_str()) != 0) {
        err << "proctor: " << inv.dir << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    // The session starts here, before the splash, and SPLASH inherits it.
    try {
        proctor::joinSession(".");
    } catch (const proctor::ProgramEnd& refused) {
        err << "proctor: " << refused.report << "\n";
        return 1;
    }
    proctor::keepSessionAcrossExec();
    execProgram(splash, {});
    err << "proctor: cannot start " << splash.string() << ": " << std::strerror(errno) << "\n";
    proctor::endSession();
    return 1;
}

// `proctor results` and `proctor serve`: tools beside the programs.
int runTool(const Invocation& inv, const Layout& layout, const std::string& command,
            const std::string& what, std::ostream& err) {
    const fs::path tool = layout.programsDir / ("proctor-" + command);
    if (access(tool.c_str(), X_OK) != 0) {
        err << "proctor: " << command << ": " << what << " is not installed (no " << tool.string()
            << ")\n";
        return 1;
    }
    execProgram(tool, inv.passOn);
    err << "proctor: cannot start " << tool.string() << ": " << std::strerror(errno) << "\n";
    return 1;
}

}  // namespace

int runProctor(const std::vector<std::string>& args, const fs::path& selfDir, std::ostream& out,
               std::ostream& err) {
    int done = 0;
    const std::optional<Invocation> inv = readCommandLine(args, out, err, done);
    if (!inv) return done;
    const Layout layout = findLayout(selfDir);
    switch (inv->command) {
        case Command::Version:
            out << "proctor " << PROCTOR_VERSION << "\n";
            return 0;
        case Command::New:
            return layOutTest(*inv, layout, out, err);
        case Command::Results:
            return runTool(*inv, layout, "results", "the results tool", err);
        case Command::Serve:
            return runTool(*inv, layout, "serve", "the web server", err);
        case Command::Check: {
            const int status = runAndWait(layout.itembank, {"check", "--test", inv->dir});
            if (status == 127) err << "proctor: cannot run " << layout.itembank.string() << "\n";
            return status;
        }
        case Command::Run:
            break;
    }
    out.flush();  // an exec drops what is still buffered
    return runTest(*inv, layout, err);
}

}  // namespace proctor_cmd
