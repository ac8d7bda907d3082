// SPDX-License-Identifier: MIT
#include "console/file_memo.h"

#include <sys/auxv.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "console/carried_state.h"

namespace proctor {

namespace {

// A chain reads a handful of small files; more than this are not kept.
constexpr size_t kMostFiles = 32;

// What must be unchanged for remembered bytes to stand for the file. The change time catches what
// size and modification time can miss, such as a rewrite of equal length whose modification time
// was then set back.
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

// `bytes` is as long as identity.size says: rememberFile refuses any other entry, and
// restoreFileMemo checks it again.
struct Remembered {
    std::string path;
    Identity identity;
    std::string bytes;
    // This user may replace the file (asked of the kernel, or known of a
    // file the chain made itself), while it stays this file.
    bool writable = false;
};

struct RememberedProgram {
    std::string path;
    Identity identity;
};

struct SessionFile {
    int fd = -1;
    OpenFileKey key;
};

// The stat of the file last read: by a recall that found it unchanged, or
// by the open that read it.
struct JustRead {
    std::string path;
    struct stat status {};
};

struct Memo {
    std::vector<Remembered> files;
    std::vector<RememberedProgram> programs;
    SessionFile session;
    // Not carried: it is this program's own last look.
    std::optional<JustRead> justRead;
};

// Built at the first call, so it is ready whatever the order in which static objects are set up.
Memo& theMemo() {
    static Memo memo;
    return memo;
}

std::vector<Remembered>& memo() {
    return theMemo().files;
}

// The fields go out without names or tags, so readIdentity must read them in this same order.
void writeIdentity(StateWriter& w, const Identity& id) {
    for (int64_t v : {id.device, id.inode, id.size, id.modifiedSeconds, id.modifiedNanoseconds,
                      id.changedSeconds, id.changedNanoseconds})
        w.i64(v);
}

Identity readIdentity(StateReader& r) {
    Identity id;
    for (int64_t* v : {&id.device, &id.inode, &id.size, &id.modifiedSeconds,
                       &id.modifiedNanoseconds, &id.changedSeconds, &id.changedNanoseconds})
        *v = r.i64();
    return id;
}

// A chain runs a handful of programs.
constexpr size_t kMostPrograms = 16;

}  // namespace

std::optional<std::string> recallFile(const std::string& path) {
    std::vector<Remembered>& files = memo();
    // Cleared before the search, so that a miss does not leave the status of an earlier file for
    // takeStatusJustRead.
    theMemo().justRead.reset();
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const Remembered& r) { return r.path == path; });
    if (found == files.end()) return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !(identityOf(st) == found->identity)) {
        // A changed, missing or non-regular file loses its entry, so its old bytes cannot be
        // returned later; the caller gets nothing, as for a file never remembered.
        files.erase(found);
        return std::nullopt;
    }
    // The status is kept so that a caller needing it next can take it with takeStatusJustRead
    // instead of asking the kernel again.
    theMemo().justRead = JustRead{path, st};
    return found->bytes;
}

void rememberFile(const std::string& path, const struct stat& status, std::string_view bytes) {
    // If the status says 100 bytes but 80 were read, the identity would vouch for contents that
    // are not the whole file, so nothing is stored.
    if (bytes.size() > kMemoFileBytes || static_cast<size_t>(status.st_size) != bytes.size())
        return;
    std::vector<Remembered>& files = memo();
    // The path's old entry goes first, so that refreshing a file in a full memo pushes no other
    // out. After that the front entry, the one stored longest ago, makes room.
    std::erase_if(files, [&](const Remembered& r) { return r.path == path; });
    if (files.size() >= kMostFiles) files.erase(files.begin());
    // `writable` starts as false again: new contents do not inherit the answer given for the entry
    // they replace.
    files.push_back({path, identityOf(status), std::string(bytes)});
}

bool isRememberedProgram(const std::string& path, const struct stat& status) {
    const std::vector<RememberedProgram>& programs = theMemo().programs;
    return std::any_of(programs.begin(), programs.end(), [&](const RememberedProgram& p) {
        return p.path == path && p.identity == identityOf(status);
    });
}

void rememberProgram(const std::string& path, const struct stat& status) {
    std::vector<RememberedProgram>& programs = theMemo().programs;
    std::erase_if(programs, [&](const RememberedProgram& p) { return p.path == path; });
    if (programs.size() >= kMostPrograms) programs.erase(programs.begin());
    programs.push_back({path, identityOf(status)});
}

void rememberSessionFile(int fd, const struct stat& status, const std::string& path) {
    theMemo().session = {
        fd, {static_cast<int64_t>(status.st_dev), static_cast<int64_t>(status.st_ino), path}};
}

std::optional<OpenFileKey> rememberedSessionFile(int fd) {
    const SessionFile& session = theMemo().session;
    // The test for a negative fd is needed because an empty session holds -1, which a caller's -1
    // would otherwise match.
    if (fd < 0 || session.fd != fd) return std::nullopt;
    return session.key;
}

void forgetSessionFile() {
    theMemo().session = {};
}

void noteFileJustRead(const std::string& path, const struct stat& status) {
    theMemo().justRead = JustRead{path, status};
}

std::optional<struct stat> takeStatusJustRead(const std::string& path) {
    // The status is good for one question: it is dropped even when `path` is another file's.
    // Moving from an optional leaves it engaged, hence the reset.
    std::optional<JustRead> seen = std::move(theMemo().justRead);
    theMemo().justRead.reset();
    if (!seen || seen->path != path) return std::nullopt;
    return seen->status;
}

bool isRememberedWritable(const std::string& path, const struct stat& status) {
    const std::vector<Remembered>& files = memo();
    return std::any_of(files.begin(), files.end(), [&](const Remembered& r) {
        return r.writable && r.path == path && r.identity == identityOf(status);
    });
}

// Marks an existing entry only; for a path that is not remembered, or has changed since, nothing
// is recorded.
void rememberWritable(const std::string& path, const struct stat& status) {
    for (Remembered& r : memo()) {
        if (r.path == path && r.identity == identityOf(status)) r.writable = true;
    }
}

// Goes by the path alone, without a stat, so true does not mean that the entry is still current.
bool isRemembered(const std::string& path) {
    const std::vector<Remembered>& files = memo();
    return std::any_of(files.begin(), files.end(),
                       [&](const Remembered& r) { return r.path == path; });
}

// `written` is the status from before the rename. Its change time is out of date by now, so an
// identity made from it would fail at the next recall; a fresh stat is taken and stored instead.
void rememberWrittenFile(const std::string& path, const struct stat& written,
                         std::string_view bytes) {
    // Done before the checks, so that each early return leaves the path forgotten and not tied to
    // its former contents.
    std::erase_if(memo(), [&](const Remembered& r) { return r.path == path; });
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0 || !S_ISREG(now.st_mode)) return;
    // The same inode, as written: the rename has moved only its change time.
    if (now.st_dev != written.st_dev || now.st_ino != written.st_ino ||
        now.st_size != written.st_size || now.st_mtim.tv_sec != written.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != written.st_mtim.tv_nsec)
        return;
    rememberPlacedFileStatus(path, now, bytes);
}

void rememberPlacedFileStatus(const std::string& path, const struct stat& placed,
                              std::string_view bytes) {
    if (!S_ISREG(placed.st_mode)) return;
    // This may decline the file, for example for its size; rememberWritable then finds no entry
    // and does nothing.
    rememberFile(path, placed, bytes);
    // A file the chain made is this user's own: where its owner may write
    // it, so may we, for as long as it stays this file (a change of its
    // mode, owner, attributes or ACL moves its change time).
    if (static_cast<unsigned long>(placed.st_uid) == ::getauxval(AT_EUID) &&
        (placed.st_mode & S_IWUSR))
        rememberWritable(path, placed);
}

// Writes the files, the programs and the session file, the two lists each led by its count.
// restoreFileMemo reads the same order, so a change here needs the same change there.
std::string encodeFileMemo() {
    const Memo& m = theMemo();
    // Sized once: grown by doubling, the memo's few kilobytes would touch
    // twice their room in buffers left behind on the heap.
    constexpr size_t kFixedFields = 96;
    size_t room = kFixedFields + m.session.key.path.size();
    for (const Remembered& r : m.files) room += kFixedFields + r.path.size() + r.bytes.size();
    for (const RememberedProgram& p : m.programs) room += kFixedFields + p.path.size();
    StateWriter w;
    w.reserve(room);
    w.u32(static_cast<uint32_t>(m.files.size()));
    for (const Remembered& r : m.files) {
        w.str(r.path);
        writeIdentity(w, r.identity);
        w.str(r.bytes);
        w.u32(r.writable ? 1 : 0);
    }
    w.u32(static_cast<uint32_t>(m.programs.size()));
    for (const RememberedProgram& p : m.programs) {
        w.str(p.path);
        writeIdentity(w, p.identity);
    }
    w.i64(m.session.fd);
    w.i64(m.session.key.device);
    w.i64(m.session.key.inode);
    w.str(m.session.key.path);
    return w.take();
}

// Everything is read into a local memo that replaces the real one in the last line, so a return on
// bad input leaves the current memo as it was.
void restoreFileMemo(std::string_view bytes) {
    StateReader r(bytes);
    Memo m;
    const uint32_t count = r.u32();
    // The limit keeps a wild count from running on. With a count of 40, 32 files are read and the
    // check after the loop gives up, since the reader then stands at the 33rd file and not at the
    // programs.
    for (uint32_t i = 0; i < count && i < kMostFiles && !r.failed(); ++i) {
        Remembered file;
        file.path = r.str();
        file.identity = readIdentity(r);
        file.bytes = r.str();
        file.writable = r.u32() == 1;
        if (file.bytes.size() != static_cast<size_t>(file.identity.size) ||
            file.bytes.size() > kMemoFileBytes)
            return;
        m.files.push_back(std::move(file));
    }
    if (count > kMostFiles) return;
    const uint32_t programs = r.u32();
    for (uint32_t i = 0; i < programs && i < kMostPrograms && !r.failed(); ++i) {
        RememberedProgram program;
        program.path = r.str();
        program.identity = readIdentity(r);
        m.programs.push_back(std::move(program));
    }
    if (programs > kMostPrograms) return;
    const int64_t fd = r.i64();
    m.session.key.device = r.i64();
    m.session.key.inode = r.i64();
    m.session.key.path = r.str();
    // Bytes left over mean that the layout was not the expected one. The range check comes before
    // the cast, which could otherwise turn a large value into some other descriptor.
    if (r.failed() || !r.atEnd() || fd < -1 || fd > INT_MAX) return;
    m.session.fd = static_cast<int>(fd);
    // The new memo has no justRead, so this also drops any status still waiting to be taken.
    theMemo() = std::move(m);
}

}  // namespace proctor
