// SPDX-License-Identifier: MIT
#include "tools/results/folder_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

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

// Up to `limit` + 1 bytes of `fd`, which is closed. `size` is what the
// open's fstat gave: once that much is in, a read that comes up short is
// the end of a regular file, and no read is made to hear it say so.
void readAll(int fd, size_t limit, off_t size, std::string& bytes) {
    bytes.clear();
    const size_t known = size > 0 ? static_cast<size_t>(size) : 0;
    // Read on the stack and kept as long as the file is: a string grown to
    // a read's size first would be cleared for every file.
    char chunk[1 << 16];
    while (bytes.size() <= limit) {
        const size_t want = std::min(sizeof chunk, limit + 1 - bytes.size());
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw Failure(proctor::failureNumberForErrno(error));
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
        if (static_cast<size_t>(n) < want && known > 0 && bytes.size() >= known) break;
    }
    ::close(fd);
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

}  // namespace

void FolderFiles::list() {
    names_.clear();
    listing_ = Listing::kUnreadable;
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    // The entries straight from the kernel: a directory stream would ask
    // the folder's size of it first, for nothing.
    alignas(dirent64) char buffer[1 << 15];
    for (;;) {
        const ssize_t n = ::getdents64(dir, buffer, sizeof buffer);
        if (n < 0) {
            ::close(dir);
            names_.clear();
            return;
        }
        if (n == 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            names_.emplace_back(entry->d_name);
            at += entry->d_reclen;
        }
    }
    ::close(dir);
    listing_ = Listing::kRead;
}

bool FolderFiles::holdsExactly(std::string_view name) const {
    for (const std::string& entry : names_)
        if (entry == name) return true;
    return false;
}

std::optional<bool> FolderFiles::listed(std::string_view name) const {
    if (listing_ != Listing::kRead) return std::nullopt;
    return holdsExactly(name);
}

std::string FolderFiles::spelling(const std::string& name) const {
    // As the package's lookup: the name as spelled, else the first in byte order.
    std::string best;
    for (const std::string& entry : names_) {
        if (!sameLetters(entry, name)) continue;
        if (entry == name) return entry;
        if (best.empty() || entry < best) best = entry;
    }
    return best;
}

bool FolderFiles::readsItself(std::string_view dosName) {
    return isPlainName(dosName);
}

bool FolderFiles::read(std::string_view dosName, size_t limit, std::string& bytes) {
    if (!isPlainName(dosName)) return readThroughReader(dosName, limit, bytes);
    if (listing_ == Listing::kNotRead) list();
    const std::string name(dosName);
    std::string path = name;
    proctor::OpenedFile opened;
    // A name the listing does not hold as spelled is not opened as spelled.
    const bool asSpelled = listing_ != Listing::kRead || holdsExactly(name);
    if (asSpelled) opened = proctor::openRegularFileIn(".", path);
    if (!asSpelled || (!opened.ok() && opened.refusal == proctor::FileRefusal::kSystem &&
                       opened.error == ENOENT)) {
        path = spelling(name);
        if (path.empty()) return false;
        if (path != name) opened = proctor::openRegularFileIn(".", path);
    }
    if (!opened.ok()) {
        // "SECTDAT.1 (sectdat.1)": the name asked for, and the one found.
        const std::string what = path == name ? name : name + " (" + path + ")";
        if (opened.refusal == proctor::FileRefusal::kSystem) {
            if (opened.error == ENOENT && path == name) return false;
            throw Failure(proctor::failureNumberForErrno(opened.error), what);
        }
        throw Failure(proctor::err::kPathFileAccess, what + " " + proctor::refusalText(opened));
    }
    readAll(opened.fd, limit, opened.status.st_size, bytes);
    return true;
}

}  // namespace results
