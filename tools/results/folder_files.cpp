// SPDX-License-Identifier: MIT
#include "tools/results/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/failure.h"
#include "console/files.h"
#include "console/regular_file.h"

namespace results {

namespace {

using proctor::Failure;

// A name in the current folder itself, which needs no path resolved.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Up to `limit` + 1 bytes of `fd`, which is closed; 0, or the errno of a
// read that failed. `size` is what an fstat gave, 0 when none was asked
// for: once that much is in, a read that comes up short is the end of a
// regular file, and no read is made to hear it say so.
int readAll(int fd, size_t limit, off_t size, std::string& bytes) {
    bytes.clear();
    const size_t known = size > 0 ? static_cast<size_t>(size) : 0;
    // Read on the stack and kept as long as the file is: a string grown to
    // a read's size first would be cleared for every file.
    char chunk[1 << 16];
    int error = 0;
    while (bytes.size() <= limit) {
        const size_t want = std::min(sizeof chunk, limit + 1 - bytes.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
        if (static_cast<size_t>(n) < want && known > 0 && bytes.size() >= known) break;
    }
    ::close(fd);
    return error;
}

// A name with a drive or folders: the package's reader, a byte at a time.
bool readThroughReader(std::string_view dosName, size_t limit, std::string& bytes) {
    bytes.clear();
    try {
        proctor::ByteReader in(dosName);
        while (bytes.size() <= limit && !in.atEnd()) bytes += static_cast<char>(in.readByte());
    } catch (const Failure& failure) {
        if (failure.number() == proctor::err::kFileNotFound) return false;
        throw;
    }
    return true;
}

// The entries of the open folder `dir` straight from the kernel (a
// directory stream would ask the folder's size first, for nothing); false
// when they cannot be read.
bool listEntries(int dir, std::vector<FolderSnapshot::Entry>& entries) {
    alignas(dirent64) char buffer[1 << 15];
    for (;;) {
        const ssize_t n = ::getdents64(dir, buffer, sizeof buffer);
        if (n < 0) {
            entries.clear();
            return false;
        }
        if (n == 0) return true;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            entries.push_back({entry->d_name, entry->d_type});
            at += entry->d_reclen;
        }
    }
}

// `name` in the folder `dir`, which its listing showed as a regular file,
// opened with no link on the way (a link is looked at in full elsewhere)
// and inside the folder, and read: -1 when the open fails, else 0 or the
// errno of a read that failed. O_NONBLOCK: were a FIFO put in its place
// since the listing, neither the open nor a read waits on it.
int readRegular(int dir, const std::string& name, size_t limit, std::string& bytes) {
    open_how how{};
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, dir, name.c_str(), &how, sizeof how);
    if (fd < 0) return -1;
    return readAll(static_cast<int>(fd), limit, 0, bytes);
}

}  // namespace

void snapshotFolder(int from, const std::string& path, const std::vector<WantedFile>& wanted,
                    FolderSnapshot& into) {
    into.listed = false;
    into.entries.clear();
    into.files.resize(wanted.size());
    for (auto& file : into.files) {
        file.first.name.clear();
        file.second.clear();  // its room stays for the next folder
    }
    const int dir = ::openat(from, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    into.listed = listEntries(dir, into.entries);
    for (size_t k = 0; into.listed && k < wanted.size(); ++k) {
        const WantedFile& file = wanted[k];
        const auto entry =
            std::find_if(into.entries.begin(), into.entries.end(),
                         [&](const FolderSnapshot::Entry& e) { return e.name == file.name; });
        if (entry == into.entries.end() || entry->type != DT_REG) continue;
        if (readRegular(dir, file.name, file.limit, into.files[k].second) == 0)
            into.files[k].first = file;
    }
    ::close(dir);
}

FolderFiles::FolderFiles(const FolderSnapshot& snapshot) {
    if (!snapshot.listed) return;
    listing_ = Listing::kRead;
    entries_ = snapshot.entries;
    for (const auto& file : snapshot.files)
        if (!file.first.name.empty()) ahead_.push_back(file);
}

void FolderFiles::list() {
    entries_.clear();
    listing_ = Listing::kUnreadable;
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    if (listEntries(dir, entries_)) listing_ = Listing::kRead;
    ::close(dir);
}

const FolderFiles::Entry* FolderFiles::exactly(std::string_view name) const {
    for (const Entry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

std::optional<bool> FolderFiles::listed(std::string_view name) const {
    if (listing_ != Listing::kRead) return std::nullopt;
    return exactly(name) != nullptr;
}

std::string FolderFiles::spelling(const std::string& name) const {
    // As the package's lookup: the name as spelled, else the first in byte order.
    std::string best;
    for (const Entry& entry : entries_) {
        if (!sameLetters(entry.name, name)) continue;
        if (entry.name == name) return entry.name;
        if (best.empty() || entry.name < best) best = entry.name;
    }
    return best;
}

bool FolderFiles::readListedFile(const std::string& path, const std::string& what, size_t limit,
                                 std::string& bytes) {
    for (auto read = ahead_.begin(); read != ahead_.end(); ++read) {
        if (read->first.name != path || read->first.limit != limit) continue;
        bytes = std::move(read->second);
        ahead_.erase(read);
        return true;
    }
    const int error = readRegular(AT_FDCWD, path, limit, bytes);
    if (error < 0) return false;
    if (error == EISDIR) throw Failure(proctor::err::kPathFileAccess, what + " is a directory");
    if (error != 0) throw Failure(proctor::failureNumberForErrno(error));
    return true;
}

bool FolderFiles::readsItself(std::string_view dosName) {
    return isPlainName(dosName);
}

bool FolderFiles::read(std::string_view dosName, size_t limit, std::string& bytes) {
    if (!isPlainName(dosName)) return readThroughReader(dosName, limit, bytes);
    if (listing_ == Listing::kNotRead) list();
    const std::string name(dosName);
    std::string path = name;
    const Entry* listed = listing_ == Listing::kRead ? exactly(name) : nullptr;
    // A name the listing does not hold as spelled is not opened as spelled.
    if (listing_ == Listing::kRead && listed == nullptr) {
        path = spelling(name);
        if (path.empty()) return false;
        listed = exactly(path);
    }
    // "SECTDAT.1 (sectdat.1)": the name asked for, and the one found.
    const auto what = [&] { return path == name ? name : name + " (" + path + ")"; };
    // A regular file as listed needs no fstat to say so.
    if (listed != nullptr && listed->type == DT_REG && readListedFile(path, what(), limit, bytes)) {
        read_.push_back({path, limit});
        return true;
    }
    proctor::OpenedFile opened = proctor::openRegularFileIn(".", path);
    if (!opened.ok() && opened.refusal == proctor::FileRefusal::kSystem && opened.error == ENOENT &&
        path == name) {
        path = spelling(name);
        if (path.empty()) return false;
        if (path != name) opened = proctor::openRegularFileIn(".", path);
    }
    if (!opened.ok()) {
        if (opened.refusal == proctor::FileRefusal::kSystem) {
            if (opened.error == ENOENT && path == name) return false;
            throw Failure(proctor::failureNumberForErrno(opened.error), what());
        }
        throw Failure(proctor::err::kPathFileAccess, what() + " " + proctor::refusalText(opened));
    }
    const int error = readAll(opened.fd, limit, opened.status.st_size, bytes);
    if (error != 0) throw Failure(proctor::failureNumberForErrno(error));
    return true;
}

}  // namespace results
