// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/zip_package.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "console/regular_file.h"
#include "tools/itembank/exchange/imported_item.h"
#include "tools/itembank/shared/import_bounds.h"
#include "tools/itembank/shared/zip_library.h"

namespace itembank {

namespace {

std::string zipOpenFailure(const std::string& file, int error) {
    const ZipLibrary& zip = zipLibrary();
    zip_error_t reason;
    zip.error_init_with_code(&reason, error);
    const std::string message =
        file + ": not a readable zip package (" + zip.error_strerror(&reason) + ")";
    zip.error_fini(&reason);
    return message;
}

// One entry's bytes, appended to `bytes` (none kept when it is null) and
// counted against `package` when given. The sizes in the zip's headers are
// the sender's word: the bytes are counted as they come, and reading stops
// at the bound.
void readEntry(zip_t* archive, zip_uint64_t index, const std::string& where, ByteBudget* package,
               std::string* bytes) {
    const ZipLibrary& zip = zipLibrary();
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip.fopen_index(archive, index, 0),
                                                            zip.fclose);
    if (!entry) throw std::runtime_error(where + ": cannot be read");
    size_t total = 0;
    char buffer[65536];
    zip_int64_t got;
    while ((got = zip.fread(entry.get(), buffer, sizeof buffer)) > 0) {
        const size_t size = static_cast<size_t>(got);
        if (total + size > kMostFileBytes) {
            throw BoundExceeded(where + ": unpacks to more than " + sizeText(kMostFileBytes) +
                                "; an entry of a package holds at most that");
        }
        if (package != nullptr) package->take(size);
        total += size;
        if (bytes != nullptr) bytes->append(buffer, size);
    }
    if (got < 0) throw std::runtime_error(where + ": cannot be read");
}

}  // namespace

ZipPackage::ZipPackage(const std::string& file)
    : file_(file), archive_(nullptr, zipLibrary().close) {
    const ZipLibrary& zip = zipLibrary();
    int error = 0;
    // A FIFO named as the package would hang zip_open.
    const proctor::OpenedFile opened = proctor::openRegularFileAnywhere(file);
    if (opened.refusal == proctor::FileRefusal::kSystem)
        throw std::runtime_error(file + ": cannot read: " + proctor::refusalText(opened));
    if (!opened.ok()) throw RefusedFile(file + ": " + proctor::refusalText(opened));
    archive_.reset(zip.fdopen(opened.fd, ZIP_RDONLY, &error));
    if (!archive_) {
        ::close(opened.fd);  // zip_fdopen keeps it only on success
        throw std::runtime_error(zipOpenFailure(file, error));
    }
    ByteBudget package(kMostPackageBytes, file + ": unpacks to more than " +
                                              sizeText(kMostPackageBytes) +
                                              "; a package holds at most that in all");
    // Every entry is unpacked once to hold the package to its bounds, and
    // none is kept: an entry is unpacked again when it is read, so that the
    // package is never in memory whole.
    const zip_int64_t count = zip.get_num_entries(archive_.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip.stat_index(archive_.get(), index, 0, &stat) != 0) continue;
        if ((stat.valid & ZIP_STAT_NAME) == 0 || stat.name == nullptr) continue;
        const std::string name = stat.name;
        if (name.empty() || name.back() == '/') continue;
        readEntry(archive_.get(), index, file + ": " + visibleText(name), &package, nullptr);
        entries_[std::filesystem::path(name).lexically_normal().generic_string()] = index;
    }
}

ZipPackage::~ZipPackage() = default;

std::vector<std::string> ZipPackage::names() const {
    std::vector<std::string> all;
    for (const auto& [name, index] : entries_) all.push_back(name);
    return all;
}

std::optional<std::string> ZipPackage::read(const std::string& path) {
    const auto at = entries_.find(path);
    if (at == entries_.end()) return std::nullopt;
    // Still held to its own bound: the package may have changed since.
    std::string bytes;
    readEntry(archive_.get(), at->second, file_ + ": " + visibleText(path), nullptr, &bytes);
    return bytes;
}

}  // namespace itembank
