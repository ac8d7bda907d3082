// SPDX-License-Identifier: MIT
#include "console/output_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "console/failure.h"
#include "console/files.h"

namespace proctor {

namespace {

// Decides how a path may be written and then writes it. writeOutput asks outputTarget for a kind
// and a path, then uses the stream it was handed, writeThrough for pipes and terminals, or a
// TextWriter that has to be committed. A path that fails the checks throws OutputRefused before it
// is opened for writing. A Failure from the TextWriter is turned into std::runtime_error, the type
// the other two ways throw.
std::string refusal(const std::string& path, std::string_view why) {
    return path + ": cannot write: " + std::string(why);
}

// A terminal of ours (standard input, output or error), a terminal or
// pseudo-terminal by its device number, or /dev/null. Other character
// devices are refused: opening one can act (a tape rewinds, a watchdog
// arms), and writing to memory or a disk destroys what is there.
bool writableDevice(const struct stat& st) {
    const unsigned kind = major(st.st_rdev);
    // Compared whole, since major number 1 also covers devices such as /dev/zero (1, 5).
    if (st.st_rdev == makedev(1, 3)) return true;  // /dev/null
    if (kind == 4 || kind == 5 || (kind >= 136 && kind <= 143)) return true;
    // Catches a terminal whose major number is not listed above, provided one of the three
    // standard descriptors is open on it.
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat own;
        if (::isatty(fd) && ::fstat(fd, &own) == 0 && own.st_rdev == st.st_rdev) return true;
    }
    return false;
}

// Empty when realpath fails, which outputTarget turns into a refusal.
std::string resolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return {};
    return resolved;
}

void writeThrough(const std::string& path, std::string_view bytes) {
    // No O_CREAT or O_TRUNC: what is there is used as it stands. O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": cannot write: " + std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Kept before close, which may change errno. A write that returns 0 sets no errno, so
            // it counts as EIO and the loop cannot spin on it.
            const int e = n < 0 ? errno : EIO;
            ::close(fd);
            throw std::runtime_error(path + ": cannot write: " + std::strerror(e));
        }
        done += static_cast<size_t>(n);
    }
    // On Linux the descriptor is released even when close reports EINTR, so that is not taken as a
    // failure.
    if (::close(fd) != 0 && errno != EINTR)
        throw std::runtime_error(path + ": cannot write: " + std::strerror(errno));
}

}  // namespace

OutputTarget outputTarget(const std::string& path, OutputUse use) {
    if (path == "-" && use == OutputUse::Named) return {OutputKind::StandardOutput, path};
    struct stat link;
    // Nothing there yet (or a path the writer will explain): a new file.
    if (::lstat(path.c_str(), &link) != 0) return {OutputKind::WholeFile, path};
    struct stat st = link;
    std::string target = path;
    if (S_ISLNK(link.st_mode)) {
        if (::stat(path.c_str(), &st) != 0)
            throw OutputRefused(refusal(path, "a symbolic link to nothing"));
        // A pipe behind /proc/self/fd/N has no path; only a file needs one.
        if (S_ISREG(st.st_mode)) target = resolvedPath(path);
        if (target.empty()) throw OutputRefused(refusal(path, "a symbolic link to nothing"));
    }
    if (S_ISREG(st.st_mode)) return {OutputKind::WholeFile, target};
    // Regular files and new names have returned by now, so a folder file that is a pipe or
    // terminal stops here, before anything opens it.
    if (use == OutputUse::InFolder) throw OutputRefused(refusal(path, "it is not a file"));
    if (S_ISFIFO(st.st_mode)) return {OutputKind::Stream, path};
    if (S_ISCHR(st.st_mode) && writableDevice(st)) return {OutputKind::Stream, path};
    if (S_ISDIR(st.st_mode)) throw OutputRefused(refusal(path, "it is a directory"));
    if (S_ISSOCK(st.st_mode)) throw OutputRefused(refusal(path, "it is a socket"));
    throw OutputRefused(refusal(path,
                                "it is a device, not a file (give a file name, or - for "
                                "standard output)"));
}

void writeOutput(const std::string& path, std::string_view bytes, std::ostream& standardOutput,
                 OutputUse use) {
    const OutputTarget target = outputTarget(path, use);
    switch (target.kind) {
        case OutputKind::StandardOutput:
            standardOutput.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Flushed before the check, so that an error held back by buffering shows here.
            standardOutput.flush();
            if (!standardOutput) throw std::runtime_error("cannot write to standard output");
            return;
        case OutputKind::Stream:
            writeThrough(target.path, bytes);
            return;
        case OutputKind::WholeFile:
            try {
                TextWriter file(target.path);
                file.writeBytes(bytes);
                file.commit();
            } catch (const Failure& failure) {
                // Names the path the caller gave, not the resolved target of a link.
                throw std::runtime_error(path + ": cannot write: " + failure.what());
            }
            return;
    }
}

}  // namespace proctor
