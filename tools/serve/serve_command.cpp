// SPDX-License-Identifier: MIT
#include "tools/serve/serve_command.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "tools/serve/class_directory.h"
#include "tools/serve/command_line.h"
#include "tools/serve/password_store.h"
#include "tools/serve/web_server.h"
#include "tools/serve/xterm_bundle.h"

namespace serve {
namespace fs = std::filesystem;

namespace {

// Carries out the proctor serve subcommands: making students' passwords, setting the teacher's, or
// running the web server on a class directory. runServe parses the arguments, answers help and
// usage errors at once, and starts libsodium before it hands the parsed invocation to one handler.
// Each handler checks the class directory first, writes its complaints to err and returns the
// process status. The class directory is the state they share: the password commands store hashes
// there, and the server command looks for students and their hashes before it listens.
constexpr int kUsageStatus = 2;

bool classExists(const std::string& dir, std::ostream& err) {
    std::error_code ec;
    // The error_code overload makes a path that cannot be examined count as absent instead of
    // throwing.
    if (fs::is_directory(dir, ec)) return true;
    err << "proctor serve: " << dir << ": no such directory\n"
        << "Lay out a class there with: proctor new " << dir << " --students ROSTER\n";
    return false;
}

// A name that cannot go on the sheet's NAME<TAB>PASSWORD line as it is.
bool fitsTheSheet(const std::string& name) {
    return name.find_first_of("\t\r\n") == std::string::npos;
}

int makePasswords(const ServeInvocation& inv, std::ostream& out, std::ostream& err) {
    if (!classExists(inv.classDir, err)) return kUsageStatus;
    std::vector<Student> students;
    if (inv.names.empty()) {
        students = listStudents(inv.classDir);
    } else {
        // One unknown name ends the command here, before any password is made, so the stored
        // hashes stay as they were.
        for (const std::string& name : inv.names) {
            std::optional<Student> student = findStudent(inv.classDir, name);
            if (!student) {
                err << "proctor serve: passwords: " << inv.classDir << " has no student named "
                    << name << "\n";
                return 1;
            }
            students.push_back(std::move(*student));
        }
    }
    // A student left out here keeps whatever hash is already stored, and the others still get
    // passwords. The message leaves the name out because its tab or line break would break up the
    // error line too.
    std::erase_if(students, [&](const Student& s) {
        if (fitsTheSheet(s.name)) return false;
        err << "proctor serve: passwords: a student's directory name holds a tab or a line "
               "break; rename it to give it a password\n";
        return true;
    });
    if (students.empty()) {
        err << "proctor serve: passwords: " << inv.classDir << " holds no student's test\n";
        return 1;
    }
    // Each hash takes a tenth of a second and 64 MiB: a few at a time.
    std::vector<std::string> passwords(students.size());
    std::vector<std::string> hashes(students.size());
    std::vector<std::thread> workers;
    // hardware_concurrency may return 0 when the count is unknown, and the clamp turns that into
    // 1. Sixteen cores give 4 threads, so hashing holds at most about 256 MiB at a time.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::exception_ptr failure;
    std::mutex failureLock;
    for (size_t t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Each thread strides through its own indices: with 4 threads and 10 students, thread
            // 1 takes 1, 5 and 9. No two threads touch the same element and the vectors are
            // already at full size, so they need no lock.
            for (size_t i = t; i < students.size(); i += threads) {
                // An exception that left the thread's function would end the process, so it is
                // kept for the main thread. Several may fail; the last one stored is reported.
                try {
                    passwords[i] = newPassword();
                    hashes[i] = hashPassword(passwords[i]);
                } catch (...) {
                    const std::lock_guard<std::mutex> hold(failureLock);
                    failure = std::current_exception();
                }
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    try {
        // A failed hash is rethrown before the store is read or written, so a partly made set is
        // never saved.
        if (failure) std::rethrow_exception(failure);
        // The new hashes are merged into the stored ones, so giving a password to one student
        // leaves the others' as they were.
        std::map<std::string, std::string> stored = readStudentHashes(inv.classDir);
        for (size_t i = 0; i < students.size(); ++i) stored[students[i].name] = hashes[i];
        writeStudentHashes(inv.classDir, stored);
    } catch (const std::exception& e) {
        err << "proctor serve: passwords: " << e.what() << "\n";
        return 1;
    }
    // Printed after the hashes are stored, so the sheet never lists a password whose hash failed
    // to save. The plain text goes nowhere else.
    for (size_t i = 0; i < students.size(); ++i)
        out << students[i].name << "\t" << passwords[i] << "\n";
    return 0;
}

int setTeacherPassword(const ServeInvocation& inv, std::istream& in, std::ostream& err) {
    if (!classExists(inv.classDir, err)) return kUsageStatus;
    std::string password;
    std::getline(in, password);
    // getline removes the line feed but not the carriage return of a CRLF line, which would
    // otherwise become part of the password. Empty input leaves an empty string, which the length
    // check refuses.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.size() < 8) {
        err << "proctor serve: teacher-password: give a password of 8 characters or more on "
               "standard input\n";
        return 1;
    }
    try {
        writeTeacherHash(inv.classDir, hashPassword(password));
    } catch (const std::exception& e) {
        err << "proctor serve: teacher-password: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

// proctor in the build tree lies beside proctor-serve; installed, in bin.
fs::path findProctor(const fs::path& selfDir) {
    // The sibling is taken if it is executable; otherwise the installed path is returned without a
    // check that it exists.
    if (access((selfDir / "proctor").c_str(), X_OK) == 0) return selfDir / "proctor";
    return (selfDir / PROCTOR_BIN_FROM_PROGRAMS / "proctor").lexically_normal();
}

int serveClass(const ServeInvocation& inv, const fs::path& selfDir, std::ostream& out,
               std::ostream& err) {
    if (!classExists(inv.classDir, err)) return kUsageStatus;
    if (geteuid() == 0 && !inv.allowRoot) {
        err << "proctor serve: will not run as root: every student's test would run as root too.\n"
               "Run it as an ordinary user (or give --allow-root to run it all the same).\n";
        return 1;
    }
    // A class without students is refused, but one without passwords gets just a warning and is
    // still served.
    if (listStudents(inv.classDir).empty()) {
        err << "proctor serve: " << inv.classDir << " holds no student's test\n"
            << "Lay them out with: proctor new " << inv.classDir << " --students ROSTER\n";
        return 1;
    }
    if (readStudentHashes(inv.classDir).empty())
        err << "proctor serve: warning: no student has a password yet; make them with: "
               "proctor serve passwords "
            << inv.classDir << "\n";
    ServeConfig config;
    // Made absolute so that the path does not depend on the working directory later on.
    config.classDir = fs::absolute(inv.classDir).lexically_normal();
    config.host = inv.host;
    config.port = inv.port;
    config.tlsCert = inv.tlsCert;
    config.tlsKey = inv.tlsKey;
    config.idleSeconds = inv.idleSeconds;
    config.maxSessions = inv.maxSessions;
    config.proctor = findProctor(selfDir);
    config.results = selfDir / "proctor-results";
    config.xtermDir = kXtermDir;
    try {
        WebServer server(config, err);
        const bool tls = !inv.tlsCert.empty();
        if (!tls && !isLoopback(inv.host))
            err << "proctor serve: warning: listening on " << inv.host
                << " without TLS: passwords and answers cross the network as plain text. "
                   "Give --tls-cert and --tls-key, or put a reverse proxy with TLS in front.\n";
        // An IPv6 address needs brackets in a URL to keep its colons apart from the port's: ::1 is
        // shown as [::1].
        const std::string shownHost =
            inv.host.find(':') != std::string::npos ? "[" + inv.host + "]" : inv.host;
        // The port comes from the server because the one asked for may be 0, which lets the system
        // choose. The flush matters when stdout is a pipe: the line would otherwise sit in the
        // buffer while run() works.
        out << "proctor serve: listening on " << (tls ? "https://" : "http://") << shownHost << ":"
            << server.port() << "/\n"
            << std::flush;
        server.run();
    } catch (const std::exception& e) {
        err << "proctor serve: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int runServe(const std::vector<std::string>& args, const fs::path& selfDir, std::istream& in,
             std::ostream& out, std::ostream& err) {
    std::string error;
    const std::optional<ServeInvocation> inv = readServeCommandLine(args, error);
    if (!inv) {
        // The usage text is cut at its first blank line, and the + 1 keeps the newline that ends
        // the last line shown.
        err << "proctor serve: " << error << "\n"
            << serveUsageText().substr(0, serveUsageText().find("\n\n") + 1);
        return kUsageStatus;
    }
    if (inv->command == ServeCommand::Help) {
        out << serveUsageText();
        return 0;
    }
    // Hashing and random passwords need libsodium, so this comes before the handlers; help and
    // usage errors do not depend on it.
    if (!startSodium()) {
        err << "proctor serve: libsodium cannot start (no source of random numbers)\n";
        return 1;
    }
    switch (inv->command) {
        case ServeCommand::Passwords:
            return makePasswords(*inv, out, err);
        case ServeCommand::TeacherPassword:
            return setTeacherPassword(*inv, in, err);
        default:
            return serveClass(*inv, selfDir, out, err);
    }
}

}  // namespace serve
