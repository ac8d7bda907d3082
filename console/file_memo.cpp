// SPDX-License-Identifier: MIT
#include "console/file_memo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/carried_state.h"

namespace proctor {

namespace {

// A chain reads a handful of small files; more than this are not kept.
constexpr size_t kMostFiles = 32;

struct Identity {
    int64_t device = 0, inode = 0, size = 0;
    int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    int64_t changedSeconds = 0, changedNanoseconds = 0;
    bool operator==(const Identity&) const = default;
};

Identity identityOf(const struct stat& st) {
    return {static_cast<int64_t>(st.st_dev),
            static_cast<int64_t>(st.st_ino),
            static_cast<int64_t>(st.st_size),
            st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec,
            st.st_ctim.tv_nsec};
}

struct Remembered {
    std::string path;
    Identity identity;
    std::string bytes;
};

std::vector<Remembered>& memo() {
    static std::vector<Remembered> files;
    return files;
}

}  // namespace

std::optional<std::string> recallFile(const std::string& path) {
    std::vector<Remembered>& files = memo();
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const Remembered& r) { return r.path == path; });
    if (found == files.end()) return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !(identityOf(st) == found->identity)) {
        files.erase(found);
        return std::nullopt;
    }
    return found->bytes;
}

void rememberFile(const std::string& path, const struct stat& status, std::string_view bytes) {
    if (bytes.size() > kMemoFileBytes || static_cast<size_t>(status.st_size) != bytes.size())
        return;
    std::vector<Remembered>& files = memo();
    std::erase_if(files, [&](const Remembered& r) { return r.path == path; });
    if (files.size() >= kMostFiles) files.erase(files.begin());
    files.push_back({path, identityOf(status), std::string(bytes)});
}

std::string encodeFileMemo() {
    StateWriter w;
    w.u32(static_cast<uint32_t>(memo().size()));
    for (const Remembered& r : memo()) {
        w.str(r.path);
        for (int64_t v : {r.identity.device, r.identity.inode, r.identity.size,
                          r.identity.modifiedSeconds, r.identity.modifiedNanoseconds,
                          r.identity.changedSeconds, r.identity.changedNanoseconds})
            w.i64(v);
        w.str(r.bytes);
    }
    return w.bytes();
}

void restoreFileMemo(std::string_view bytes) {
    StateReader r(bytes);
    const uint32_t count = r.u32();
    std::vector<Remembered> files;
    for (uint32_t i = 0; i < count && i < kMostFiles && !r.failed(); ++i) {
        Remembered file;
        file.path = r.str();
        Identity& id = file.identity;
        for (int64_t* v : {&id.device, &id.inode, &id.size, &id.modifiedSeconds,
                           &id.modifiedNanoseconds, &id.changedSeconds, &id.changedNanoseconds})
            *v = r.i64();
        file.bytes = r.str();
        if (file.bytes.size() != static_cast<size_t>(id.size) || file.bytes.size() > kMemoFileBytes)
            return;
        files.push_back(std::move(file));
    }
    if (r.failed() || !r.atEnd() || count > kMostFiles) return;
    memo() = std::move(files);
}

}  // namespace proctor
