// SPDX-License-Identifier: MIT
#include "tools/serve/command_line.h"

#include <charconv>

namespace serve {

namespace {

// Turns the arguments after "proctor serve" into one ServeInvocation, or into an error text and no
// value. A leading subcommand word takes a short branch of its own; otherwise a loop reads options
// and the class directory in any order, and the checks that need the whole line come after it. The
// record starts from its defaults, so an option that is not given leaves its default standing.
// Numbers must fill their whole text: "80x" stops at the x and is refused.
bool readNumber(const std::string& text, long low, long high, long& value) {
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end && value >= low && value <= high;
}

// "HOST:PORT", "[V6]:PORT" or ":PORT" (this machine).
bool readListen(const std::string& text, ServeInvocation& inv) {
    // The last colon splits host from port, since an IPv6 host has colons of its own: "[::1]:8080"
    // splits at index 5 into "[::1]" and "8080".
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    long port = 0;
    if (!readNumber(text.substr(colon + 1), 0, 65535, port)) return false;
    if (!host.empty()) inv.host = host;
    inv.port = static_cast<unsigned short>(port);
    return true;
}

}  // namespace

std::optional<ServeInvocation> readServeCommandLine(const std::vector<std::string>& args,
                                                    std::string& error) {
    ServeInvocation inv;
    size_t i = 0;
    // The subcommand words count only in first place; after an option, "passwords" would be read
    // as the class directory.
    if (!args.empty() && (args[0] == "passwords" || args[0] == "teacher-password")) {
        inv.command =
            args[0] == "passwords" ? ServeCommand::Passwords : ServeCommand::TeacherPassword;
        if (args.size() < 2 || args[1].starts_with("-")) {
            error = args[0] + ": which class? (proctor serve " + args[0] + " CLASSDIR)";
            return std::nullopt;
        }
        inv.classDir = args[1];
        // The check above leaves at least two arguments, so begin() + 2 is at most end(); with
        // exactly two, names is empty.
        inv.names.assign(args.begin() + 2, args.end());
        if (inv.command == ServeCommand::TeacherPassword && !inv.names.empty()) {
            error = "teacher-password: one class directory only";
            return std::nullopt;
        }
        return inv;
    }
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after the option and moves the loop's own index past it, so the loop
        // does not read the value again as an option or a directory.
        const auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string text;
        long number = 0;
        // Help returns at once: arguments after it are not looked at and no class directory is
        // asked for.
        if (arg == "-h" || arg == "--help") {
            inv.command = ServeCommand::Help;
            return inv;
        } else if (arg == "--listen") {
            if (!value(text)) return std::nullopt;
            if (!readListen(text, inv)) {
                error = "--listen " + text + ": not HOST:PORT (as 127.0.0.1:8080)";
                return std::nullopt;
            }
        } else if (arg == "--tls-cert") {
            if (!value(inv.tlsCert)) return std::nullopt;
        } else if (arg == "--tls-key") {
            if (!value(inv.tlsKey)) return std::nullopt;
        } else if (arg == "--idle-timeout" || arg == "--max-sessions") {
            if (!value(text)) return std::nullopt;
            // Both options share this range, and its top, 86400, fits the int the number is cast
            // to below.
            if (!readNumber(text, 1, 24 * 60 * 60, number)) {
                error = arg + " " + text + ": not a number from 1 to 86400";
                return std::nullopt;
            }
            (arg == "--idle-timeout" ? inv.idleSeconds : inv.maxSessions) =
                static_cast<int>(number);
        } else if (arg == "--allow-root") {
            inv.allowRoot = true;
        } else if (arg.starts_with("-")) {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        } else if (inv.classDir.empty()) {
            inv.classDir = arg;
        } else {
            error = "one class directory only (got '" + inv.classDir + "' and '" + arg + "')";
            return std::nullopt;
        }
    }
    if (inv.classDir.empty()) {
        error = "which class? (proctor serve CLASSDIR)";
        return std::nullopt;
    }
    // The two differ only when exactly one was given; both or neither passes.
    if (inv.tlsCert.empty() != inv.tlsKey.empty()) {
        error = "--tls-cert and --tls-key go together";
        return std::nullopt;
    }
    return inv;
}

// The defaults in this text are written by hand and must follow ServeInvocation: 1200 is its 20 *
// 60 seconds, beside 200 sessions and port 8080.
std::string serveUsageText() {
    return "usage: proctor serve CLASSDIR [--listen HOST:PORT] [--tls-cert FILE --tls-key FILE]\n"
           "                     [--idle-timeout SECONDS] [--max-sessions N] [--allow-root]\n"
           "       proctor serve passwords CLASSDIR [NAME...]\n"
           "       proctor serve teacher-password CLASSDIR < password\n"
           "\n"
           "  CLASSDIR             the class's directory: one test a student, as\n"
           "                       proctor new CLASSDIR --students lays them out\n"
           "  --listen HOST:PORT   where to listen (default 127.0.0.1:8080, this machine only)\n"
           "  --tls-cert FILE      serve HTTPS with this certificate (PEM, with its chain)...\n"
           "  --tls-key FILE       ... and its private key\n"
           "  --idle-timeout SECONDS  end a session with no key for this long (default 1200)\n"
           "  --max-sessions N     students signed in at once (default 200)\n"
           "  --allow-root         run as root all the same (the tests would run as root too)\n"
           "  passwords            a new password for every student (or those NAMEd), printed\n"
           "                       as NAME<TAB>PASSWORD; only their hashes are kept\n"
           "  teacher-password     the teacher's password for /teacher, read from standard input\n"
           "\n"
           "Students open http://HOST:PORT/ and sign in; the teacher opens /teacher.\n"
           "See proctor-serve(1).\n";
}

}  // namespace serve
