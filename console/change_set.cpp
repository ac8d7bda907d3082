// SPDX-License-Identifier: MIT
#include "console/change_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "console/failure.h"
#include "console/process_id.h"

namespace proctor {

namespace {

// The journal, line by line: a heading, one "TEMPORARY<TAB>FILE" line per
// file, and "END n" with their count. It is renamed into place whole, so
// one that does not parse was not written by a commit and is not obeyed.
constexpr std::string_view kHeading = "PROCTOR CHANGE 1";

std::string joinName(const std::string& directory, std::string_view name) {
    if (directory.empty() || directory == ".") return std::string(name);
    return directory.back() == '/' ? directory + std::string(name)
                                   : directory + "/" + std::string(name);
}

// A name the journal may rename: a plain entry of its own directory.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\t\n") == std::string_view::npos;
}

// The pairs of a journal, or nothing when it is not one.
std::optional<std::vector<std::pair<std::string, std::string>>> parseJournal(
    std::string_view text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return {};  // every line ends
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.front() != kHeading) return {};
    if (lines.back() != "END " + std::to_string(lines.size() - 2)) return {};
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const size_t tab = lines[i].find('\t');
        if (tab == std::string_view::npos) return {};
        std::string from(lines[i].substr(0, tab));
        std::string to(lines[i].substr(tab + 1));
        // Only a writer's temporary file over a file: a journal planted by
        // someone else moves nothing else about.
        if (!isPlainName(from) || !isPlainName(to) || from.rfind(".~", 0) != 0) return {};
        pairs.emplace_back(std::move(from), std::move(to));
    }
    return pairs;
}

int openDirectory(const std::string& directory) {
    return ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// An open-file-description lock (it belongs to the open file, not the
// process, and is released when the holder dies); a kernel without them
// gets the process-wide kind, which does as well here since the holder
// keeps the one descriptor.
bool lockFile(int fd, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINVAL) return false;
    return ::fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) == 0;
}

bool sameFile(int fd, int dirFd, const char* name) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // A journal is a few hundred bytes; anything this big is not one.
        if (text.size() > (1u << 20)) return {};
    }
    return text;
}

void syncDirectory(int dirFd) {
    // A file system that cannot sync a directory keeps its names once made.
    if (::fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        throw Failure(failureNumberForErrno(errno), "syncing the directory");
    }
}

// The renames of a journal whose writer is gone, then the journal itself.
void carryOut(int dirFd, const std::string& directory,
              const std::vector<std::pair<std::string, std::string>>& pairs) {
    for (const auto& [from, to] : pairs) {
        // A temporary file no longer there was renamed before the kill.
        if (::renameat(dirFd, from.c_str(), dirFd, to.c_str()) != 0 && errno != ENOENT) {
            throw Failure(failureNumberForErrno(errno),
                          joinName(directory, to) + " (finishing the change in " +
                              joinName(directory, kJournalName) + ")");
        }
    }
    syncDirectory(dirFd);
    if (::unlinkat(dirFd, kJournalName, 0) != 0 && errno != ENOENT) {
        throw Failure(failureNumberForErrno(errno), joinName(directory, kJournalName));
    }
    syncDirectory(dirFd);
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

constexpr const char* kFinishedVariable = "PROCTOR_CHANGES_FINISHED";

// The directory markChangesFinished() named, as one spelling: "" and "./"
// are ".", "data/" is "data".
std::string sameSpelling(const std::string& directory) {
    std::string spelled = directory;
    while (spelled.size() > 1 && spelled.back() == '/') spelled.pop_back();
    if (spelled.empty()) spelled = ".";
    return spelled;
}

// The process's one session directory, or "" while there is none.
std::string& finishedDirectory() {
    static std::string directory;
    return directory;
}

}  // namespace

void markChangesFinished(const std::string& directory) {
    finishedDirectory() = sameSpelling(directory);
    // The programs this one hands off to run in this process under the
    // same lock: they find the directory as it is left here.
    ::setenv(kFinishedVariable, finishedDirectory().c_str(), 1);
}

void forgetFinishedChanges() {
    finishedDirectory().clear();
    ::unsetenv(kFinishedVariable);
}

bool changesFinishedBeforeExec(const std::string& directory) {
    const char* finished = std::getenv(kFinishedVariable);
    return finished != nullptr && *finished != '\0' && sameSpelling(directory) == finished;
}

bool changesFinished(const std::string& directory) {
    return !finishedDirectory().empty() && finishedDirectory() == sameSpelling(directory);
}

void recoverChanges(const std::string& directory) {
    forgetFolderListing();
    // The common case: no journal, one failed open.
    const std::string journalPath = joinName(directory, kJournalName);
    for (;;) {
        const Descriptor journal(::open(journalPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
        if (journal.get() < 0) return;  // none, or none this program can carry out
        // A live writer holds the lock until its change is made and the
        // journal gone.
        if (!lockFile(journal.get(), F_WRLCK, true)) return;
        const Descriptor dir(openDirectory(directory));
        if (dir.get() < 0) return;
        // The writer finished and removed it (or a newer one stands): look again.
        if (!sameFile(journal.get(), dir.get(), kJournalName)) continue;
        const auto pairs = parseJournal(readAll(journal.get()));
        if (!pairs) {
            // Not a journal of ours: nothing of it is obeyed, and it is
            // put out of the way so that the directory stays usable.
            ::unlinkat(dir.get(), kJournalName, 0);
            return;
        }
        carryOut(dir.get(), directory, *pairs);
        return;
    }
}

ChangeSet::~ChangeSet() {
    forgetFolderListing();
    forgetCreatedMode();
    if (journalFd_ >= 0) ::close(journalFd_);
    for (const StagedFile& file : files_) {
        if (file.descriptor >= 0) ::close(file.descriptor);
    }
    // Once journaled, the temporary files are the change: they stay for
    // the journal's recovery.
    if (journaled_) return;
    for (const StagedFile& file : files_) {
        ::unlink(joinName(file.directory, file.temporaryName).c_str());
    }
}

void ChangeSet::add(TextWriter& writer) {
    forgetFolderListing();
    StagedFile staged = sync_ == FileSync::kAllAtCommit ? writer.stageUnsynced() : writer.stage();
    if (files_.empty()) {
        directory_ = staged.directory;
    } else if (staged.directory != directory_) {
        if (staged.descriptor >= 0) ::close(staged.descriptor);
        ::unlink(joinName(staged.directory, staged.temporaryName).c_str());
        throw std::logic_error("the files of one change lie in one directory");
    }
    // A file written twice: the later bytes replace the earlier.
    for (StagedFile& file : files_) {
        if (file.finalName == staged.finalName) {
            if (file.descriptor >= 0) ::close(file.descriptor);
            ::unlink(joinName(file.directory, file.temporaryName).c_str());
            file = std::move(staged);
            return;
        }
    }
    files_.push_back(std::move(staged));
}

void ChangeSet::placeAll() {
    for (StagedFile& file : files_) {
        rememberPlacedFile(file.written, file.descriptor);
        if (file.descriptor >= 0) ::close(file.descriptor);
        file.descriptor = -1;
    }
}

void ChangeSet::syncFiles() {
    for (StagedFile& file : files_) {
        if (file.descriptor < 0 || file.synced) continue;
        const int fd = file.descriptor;
        file.descriptor = -1;
        // A file system that cannot sync still holds the data once closed.
        int error = ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP ? errno : 0;
        if (::close(fd) != 0 && errno != EINTR && error == 0) error = errno;
        if (error != 0) {
            unsynced_ = joinName(file.directory, file.finalName);
            unsyncedError_ = error;
        }
    }
    if (!unsynced_.empty()) throw Failure(failureNumberForErrno(unsyncedError_), unsynced_);
}

void ChangeSet::writeJournal(int dirFd) {
    std::string text = std::string(kHeading) + "\n";
    for (const StagedFile& file : files_) text += file.temporaryName + "\t" + file.finalName + "\n";
    text += "END " + std::to_string(files_.size()) + "\n";

    // The journal is written under a temporary name of the writer's kind,
    // so that a kill before it is in place leaves a leftover like any other.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = std::string(".~") + kJournalName + "." + std::to_string(processId()) + "." +
                    std::to_string(attempt);
        fd = ::openat(dirFd, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    const std::string what = joinName(directory_, kJournalName);
    if (fd < 0) throw Failure(failureNumberForErrno(errno), what);
    const auto fail = [&](int e) {
        ::close(fd);
        ::unlinkat(dirFd, temporary.c_str(), 0);
        throw Failure(failureNumberForErrno(e), what);
    };
    if (!lockFile(fd, F_WRLCK, false)) fail(errno);
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : ENOSPC);
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) fail(errno);
    if (::renameat(dirFd, temporary.c_str(), dirFd, kJournalName) != 0) fail(errno);
    journalFd_ = fd;
    journaled_ = true;
}

void ChangeSet::commit() {
    if (files_.empty()) return;
    forgetFolderListing();
    // Every file on the disk before the journal (or the one rename) names it.
    if (!journaled_) syncFiles();
    if (journaled_) {
        // A commit that failed after its journal was in place: carried out
        // as a recovery would.
        recoverChanges(directory_);
        placeAll();
    } else if (files_.size() == 1) {
        // One file: its rename replaces it whole or not at all, so it needs
        // no journal; synced, then renamed, then the directory synced.
        const Descriptor dir(openDirectory(directory_));
        if (dir.get() < 0) throw Failure(failureNumberForErrno(errno), directory_);
        const StagedFile& file = files_.front();
        if (::renameat(dir.get(), file.temporaryName.c_str(), dir.get(), file.finalName.c_str()) !=
            0)
            throw Failure(failureNumberForErrno(errno), joinName(directory_, file.finalName));
        placeAll();
        files_.clear();
        syncDirectory(dir.get());
    } else {
        const Descriptor dir(openDirectory(directory_));
        if (dir.get() < 0) throw Failure(failureNumberForErrno(errno), directory_);
        writeJournal(dir.get());
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const StagedFile& file : files_)
            pairs.emplace_back(file.temporaryName, file.finalName);
        try {
            // The journal must be on the disk before any file is renamed.
            syncDirectory(dir.get());
            carryOut(dir.get(), directory_, pairs);
        } catch (...) {
            // The lock goes, so that the next commit() or any recovery (in
            // this process too) can finish the change.
            ::close(journalFd_);
            journalFd_ = -1;
            if (changesFinished(directory_)) forgetFinishedChanges();
            throw;
        }
        placeAll();
    }
    files_.clear();
    forgetCreatedMode();
    if (journalFd_ >= 0) ::close(journalFd_);
    journalFd_ = -1;
    journaled_ = false;
}

}  // namespace proctor
