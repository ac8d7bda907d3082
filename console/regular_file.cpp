// SPDX-License-Identifier: MIT
#include "console/regular_file.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace proctor {

namespace {

// O_NONBLOCK: opening a FIFO for reading waits for a writer otherwise.
// Nothing is read before the file is known to be regular.
constexpr int kOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

OpenedFile refused(FileRefusal refusal, int error = 0) {
    OpenedFile opened;
    opened.refusal = refusal;
    opened.error = error;
    return opened;
}

OpenedFile closedAndRefused(int fd, FileRefusal refusal, int error = 0) {
    ::close(fd);
    return refused(refusal, error);
}

// Keeps `fd` only when it is a regular file. O_NONBLOCK stays: it changes
// nothing for a regular file's reads, which never wait on it.
OpenedFile keptWhenRegular(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return closedAndRefused(fd, FileRefusal::kSystem, errno);
    if (S_ISDIR(st.st_mode)) return closedAndRefused(fd, FileRefusal::kDirectory);
    if (!S_ISREG(st.st_mode)) return closedAndRefused(fd, FileRefusal::kNotRegular);
    OpenedFile opened;
    opened.fd = fd;
    opened.status = st;
    return opened;
}

// The path the kernel opened `fd` at, "" when it cannot say.
std::string openedPath(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buffer[4096];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(n));
}

bool isWithin(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.empty()) return false;
    if (folder == "/") return path.front() == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// ENOSYS: a kernel before 5.6 (or a filter that hides the call).
OpenedFile openByKernel(int folderFd, const std::string& name, bool& unsupported) {
    open_how how{};
    how.flags = static_cast<unsigned long long>(kOpenFlags);
    how.resolve = RESOLVE_BENEATH;
    // EAGAIN: a rename somewhere in the system raced a ".." on the way, and
    // the kernel could not be sure it stayed inside; it asks to be tried again.
    long fd = -1;
    for (int attempt = 0; attempt < 16; ++attempt) {
        fd = ::syscall(SYS_openat2, folderFd, name.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN) break;
    }
    if (fd < 0) {
        unsupported = errno == ENOSYS;
        if (errno == EXDEV) return refused(FileRefusal::kLeavesFolder);
        return refused(FileRefusal::kSystem, errno);
    }
    return keptWhenRegular(static_cast<int>(fd));
}

OpenedFile openByResolvedPath(int folderFd, const std::string& name) {
    if (!name.empty() && name.front() == '/') return refused(FileRefusal::kLeavesFolder);
    const int fd = ::openat(folderFd, name.c_str(), kOpenFlags);
    if (fd < 0) return refused(FileRefusal::kSystem, errno);
    const std::string folder = openedPath(folderFd);
    if (!isWithin(openedPath(fd), folder)) return closedAndRefused(fd, FileRefusal::kLeavesFolder);
    return keptWhenRegular(fd);
}

}  // namespace

OpenedFile openRegularFileIn(const std::string& folder, const std::string& name, Containment how) {
    // The current folder needs no descriptor of its own for the kernel's
    // check: the most common case, two system calls fewer a file.
    if ((folder.empty() || folder == ".") && how == Containment::kBest) {
        bool unsupported = false;
        OpenedFile opened = openByKernel(AT_FDCWD, name, unsupported);
        if (!unsupported) return opened;
    }
    const int folderFd =
        ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return refused(FileRefusal::kSystem, errno);
    OpenedFile opened;
    bool unsupported = how != Containment::kBest;
    if (!unsupported) opened = openByKernel(folderFd, name, unsupported);
    if (unsupported) opened = openByResolvedPath(folderFd, name);
    ::close(folderFd);
    return opened;
}

OpenedFile openRegularFile(const std::string& path, Containment how) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return openRegularFileIn(".", path, how);
    return openRegularFileIn(slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1), how);
}

OpenedFile openRegularFileAnywhere(const std::string& path) {
    const int fd = ::open(path.c_str(), kOpenFlags);
    if (fd < 0) return refused(FileRefusal::kSystem, errno);
    return keptWhenRegular(fd);
}

std::string refusalText(const OpenedFile& opened) {
    switch (opened.refusal) {
        case FileRefusal::kNone:
            return "opened";
        case FileRefusal::kSystem:
            return std::strerror(opened.error);
        case FileRefusal::kDirectory:
            return "is a directory";
        case FileRefusal::kNotRegular:
            return "is not a regular file (a FIFO, a device or a socket is never read)";
        case FileRefusal::kLeavesFolder:
            return "is a link that leads out of its folder, which is never followed";
    }
    return "cannot be opened";
}

}  // namespace proctor
