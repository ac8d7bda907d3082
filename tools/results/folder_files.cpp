// SPDX-License-Identifier: MIT
#include "tools/results/folder_files.h"

#include <dirent.h>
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

std::vector<std::string> listCurrentFolder() {
    std::vector<std::string> names;
    DIR* dir = ::opendir(".");
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// Up to `limit` + 1 bytes of `fd`, which is closed.
void readAll(int fd, size_t limit, std::string& bytes) {
    bytes.clear();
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

std::string FolderFiles::spelling(const std::string& name) {
    if (!listing_) listing_ = listCurrentFolder();
    // As the package's lookup: the name as spelled, else the first in byte order.
    std::string best;
    for (const std::string& entry : *listing_) {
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
    const std::string name(dosName);
    std::string path = name;
    proctor::OpenedFile opened = proctor::openRegularFileIn(".", path);
    if (!opened.ok() && opened.refusal == proctor::FileRefusal::kSystem && opened.error == ENOENT) {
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
    readAll(opened.fd, limit, bytes);
    return true;
}

}  // namespace results
