/*
 * Reads import files under a fixed size limit and keeps a running byte budget, throwing
 * BoundExceeded when either would be passed.
 */
#include "tools/itembank/import_bounds.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace itembank {

std::string readImportFile(const std::string& path) {
    if (std::filesystem::is_directory(path)) throw std::runtime_error(path + ": is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot read: " + std::strerror(errno));
    std::string bytes;
    char buffer[65536];
    // Read in pieces, never by the size the file claims: a pipe or a
    // growing file has none.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        // The last piece is usually short: the read fails, yet its bytes still count. The next
        // read gets none and ends the loop.
        const size_t got = static_cast<size_t>(in.gcount());
        if (bytes.size() + got > kMostFileBytes) {
            throw BoundExceeded(path + ": more than " + sizeText(kMostFileBytes) +
                                "; an imported file holds at most that");
        }
        bytes.append(buffer, got);
    }
    if (in.bad()) throw std::runtime_error(path + ": cannot read: " + std::strerror(errno));
    return bytes;
}

void ByteBudget::take(size_t bytes) {
    // Compared by subtraction because the sum could overflow. used_ never passes most_, so the
    // difference cannot wrap.
    if (bytes > most_ - used_) throw BoundExceeded(refusal_);
    used_ += bytes;
}

std::string sizeText(size_t bytes) {
    // Whole MiB, rounded down.
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace itembank
