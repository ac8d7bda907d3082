// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/import_bounds.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace itembank {

std::string readOpenedFile(const proctor::OpenedFile& opened, const std::string& path,
                           size_t most) {
    if (opened.refusal == proctor::FileRefusal::kSystem)
        throw std::runtime_error(path + ": cannot read: " + proctor::refusalText(opened));
    if (!opened.ok()) throw RefusedFile(path + ": " + proctor::refusalText(opened));
    std::string bytes;
    // Room for the size the file has now, so that the string does not grow
    // by doubling to twice the file (it may still grow if the file does).
    struct stat st;
    if (::fstat(opened.fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(std::min(static_cast<size_t>(st.st_size), most));
    char buffer[65536];
    // Read in pieces, never by the size the file claims: a growing file
    // has none worth trusting.
    for (;;) {
        const ssize_t got = ::read(opened.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(opened.fd);
            throw std::runtime_error(path + ": cannot read: " + std::strerror(error));
        }
        if (got == 0) break;
        if (static_cast<size_t>(got) > most - bytes.size()) {
            ::close(opened.fd);
            throw BoundExceeded(path + ": more than " + sizeText(most) +
                                "; an imported file holds at most that");
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(opened.fd);
    return bytes;
}

std::string readImportFile(const std::string& path) {
    return readOpenedFile(proctor::openRegularFileAnywhere(path), path, kMostFileBytes);
}

std::string readImportFileIn(const std::string& folder, const std::string& name) {
    return readOpenedFile(proctor::openRegularFileIn(folder, name), folder + "/" + name,
                          kMostFileBytes);
}

void ByteBudget::take(size_t bytes) {
    if (bytes > most_ - used_) throw BoundExceeded(refusal_);
    used_ += bytes;
}

std::string sizeText(size_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace itembank
