// SPDX-License-Identifier: MIT
#include "console/session_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/change_set.h"
#include "console/failure.h"
#include "console/file_memo.h"
#include "console/files.h"
#include "console/hand_off.h"
#include "console/process_id.h"

namespace proctor {

namespace {

constexpr const char* kSessionVariable = "PROCTOR_SESSION";

std::string lockPath(const std::string& directory) {
    if (directory.empty() || directory == ".") return kSessionLockName;
    return directory.back() == '/' ? directory + kSessionLockName
                                   : directory + "/" + kSessionLockName;
}

// The directory as a reader of the message can find it.
std::string fullName(const std::string& directory) {
    char buffer[PATH_MAX];
    if (::realpath(directory.empty() ? "." : directory.c_str(), buffer) != nullptr) return buffer;
    return directory;
}

bool lockWrite(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINVAL) return false;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

// `status`, when given, is the fstat of the open file.
bool isFileAt(int fd, const std::string& path, struct stat* status = nullptr) {
    struct stat open {};
    struct stat named {};
    if (::fstat(fd, &open) != 0 || ::lstat(path.c_str(), &named) != 0 || !S_ISREG(open.st_mode) ||
        open.st_dev != named.st_dev || open.st_ino != named.st_ino)
        return false;
    if (status) *status = open;
    return true;
}

// The same for an open file whose identity is known already (a regular
// file when it was taken, and an inode keeps its type).
bool isKnownFileAt(const OpenFileKey& key, const std::string& path) {
    struct stat named {};
    return ::lstat(path.c_str(), &named) == 0 && static_cast<int64_t>(named.st_dev) == key.device &&
           static_cast<int64_t>(named.st_ino) == key.inode;
}

// The holder's process id as it wrote it, or "" when the file holds none.
std::string holderOf(int fd) {
    char buffer[32];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return {};
    std::string text(buffer, static_cast<size_t>(n));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
    return text;
}

// Whether the lock's descriptor stays open in the programs this one execs.
enum class AcrossExec { kClosed, kKept };

// A locked descriptor of the directory's lock file, or -1 when the file
// cannot be made there; `status` is its fstat. Throws SessionInUse.
int takeLock(const std::string& directory, AcrossExec across, struct stat& status) {
    const std::string path = lockPath(directory);
    const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | (across == AcrossExec::kKept ? 0 : O_CLOEXEC);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0) return -1;
        if (!lockWrite(fd)) {
            const std::string holder = holderOf(fd);
            ::close(fd);
            throw SessionInUse(fullName(directory) + " is in use by another session" +
                               (holder.empty() ? "" : " (process " + holder + ")"));
        }
        // The last holder removed the file while we opened it: the lock
        // is on a file no one else will find, so take the one that stands.
        if (!isFileAt(fd, path, &status)) {
            ::close(fd);
            continue;
        }
        const std::string pid = std::to_string(processId()) + "\n";
        // A file the last session removed comes new and empty.
        if (status.st_size == 0 || ::ftruncate(fd, 0) == 0) {
            [[maybe_unused]] const ssize_t n = ::pwrite(fd, pid.data(), pid.size(), 0);
        }
        return fd;
    }
    return -1;
}

// The descriptor PROCTOR_SESSION names, or -1.
int sessionDescriptor() {
    const char* value = std::getenv(kSessionVariable);
    if (value == nullptr || *value == '\0') return -1;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    if (*end != '\0' || fd < 0 || fd > INT_MAX) return -1;
    return static_cast<int>(fd);
}

// The descriptor the previous program handed over, when it is the lock
// file of `directory` and still holds the lock; else -1.
int handedOver(const std::string& directory) {
    const int descriptor = sessionDescriptor();
    if (descriptor < 0) return -1;
    // The open file is the one the program before found at the path (its
    // identity came along in the carried state): only the path is looked
    // at again, in case the file there was removed or replaced since.
    const std::string path = lockPath(directory);
    const std::optional<OpenFileKey> known = rememberedSessionFile(descriptor);
    struct stat status {};
    if (known ? !isKnownFileAt(*known, path) : !isFileAt(descriptor, path, &status)) {
        forgetSessionFile();
        return -1;
    }
    // The program before held the lock on this very open file, which the
    // exec carried over unchanged: the lock belongs to the open file (or,
    // the older kind, to this process, whose id the exec keeps), and
    // nothing that shares it lets it go (the one helper this package
    // starts closes every descriptor it was not given). Only a descriptor
    // the memo does not vouch for is locked again, which keeps a lock it
    // has through the same open file. The descriptor stays open across the
    // next exec as it came.
    if (known) return descriptor;
    if (!lockWrite(descriptor)) {
        forgetSessionFile();
        return -1;
    }
    rememberSessionFile(descriptor, status, path);
    return descriptor;
}

// What the lock makes safe to do once for the whole program: finish a
// change left half made, and in a new session remove what killed
// processes left. Where that fails, the writers look again and report it.
void clearUnderLock(const std::string& directory, Joined joined) {
    // Handed over with the lock, by a program that had nothing left half
    // made here: no one else could have written since.
    if (joined == Joined::HandedOver && changesFinishedBeforeExec(directory)) {
        markChangesFinished(directory);
        return;
    }
    try {
        // A new session's one look at its directory finds whether a change
        // waits there, and where none does, what killed processes left.
        if (joined == Joined::Taken && removeLeftoversWithoutJournal(directory)) {
            markChangesFinished(directory);
            return;
        }
        recoverChanges(directory);
        if (joined == Joined::Taken) removeLeftoverTemporaries(directory);
        markChangesFinished(directory);
    } catch (const Failure&) {
    }
}

}  // namespace

SessionLock::SessionLock(const std::string& directory) : path_(lockPath(directory)) {
    struct stat status {};
    fd_ = takeLock(directory, AcrossExec::kClosed, status);
}

SessionLock::~SessionLock() {
    if (fd_ < 0) return;
    if (isFileAt(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
}

Joined joinSession(const std::string& directory) {
    if (handedOver(directory) >= 0) {
        clearUnderLock(directory, Joined::HandedOver);
        return Joined::HandedOver;
    }
    int fd = -1;
    struct stat status {};
    try {
        fd = takeLock(directory, AcrossExec::kKept, status);
    } catch (const SessionInUse& e) {
        throw ProgramEnd{1, e.what()};
    }
    if (fd < 0) {
        ::unsetenv(kSessionVariable);
        return Joined::WithoutLock;
    }
    ::setenv(kSessionVariable, std::to_string(fd).c_str(), 1);
    rememberSessionFile(fd, status, lockPath(directory));
    clearUnderLock(directory, Joined::Taken);
    return Joined::Taken;
}

void keepSessionAcrossExec() {
    // joinSession leaves it open already; one that came another way may
    // still be marked to close.
    const int descriptor = sessionDescriptor();
    if (descriptor < 0) return;
    const int flags = ::fcntl(descriptor, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC)) ::fcntl(descriptor, F_SETFD, flags & ~FD_CLOEXEC);
}

void endSession() {
    forgetFinishedChanges();
    const int descriptor = sessionDescriptor();
    const std::optional<OpenFileKey> known = rememberedSessionFile(descriptor);
    forgetSessionFile();
    ::unsetenv(kSessionVariable);
    if (descriptor < 0) return;
    // Only our own lock file: the descriptor is checked against the path
    // it names (or the chain opened it at) before anything is removed.
    std::string path = known ? known->path : std::string();
    if (path.empty()) {
        char link[64];
        char target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
        const ssize_t n = ::readlink(link, target, sizeof target - 1);
        if (n <= 0) return;
        path.assign(target, static_cast<size_t>(n));
        const std::string_view name(kSessionLockName);
        if (path.size() < name.size() ||
            path.compare(path.size() - name.size(), name.size(), name) != 0)
            return;
    }
    if (known ? isKnownFileAt(*known, path) : isFileAt(descriptor, path)) ::unlink(path.c_str());
    ::close(descriptor);
}

}  // namespace proctor
