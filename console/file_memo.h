// SPDX-License-Identifier: MIT
#pragma once
// What the programs of a chain learnt of the small files they read: the
// bytes of each, with the identity of the file they came from (device,
// inode, size, modification and change times). A file whose identity is
// still the same is not opened again: one stat instead of an open, a
// check, a read and a close. The memo goes along with the carried state.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace proctor {

// Only files up to this size are kept.
inline constexpr size_t kMemoFileBytes = 4096;

// The bytes read before from the file at `path`, when the file there is
// still the one they came from.
std::optional<std::string> recallFile(const std::string& path);
// The bytes of the regular file at `path`, whose fstat gave `status`, as
// just read whole.
void rememberFile(const std::string& path, const struct stat& status, std::string_view bytes);

// The executable at `path`, whose stat gave `status`, was found to be a
// regular file this process may execute, and is still that file unchanged
// (its identity covers its mode and owner: a change of either moves its
// change time). The user's rights carry across execv, so the answer does.
bool isRememberedProgram(const std::string& path, const struct stat& status);
void rememberProgram(const std::string& path, const struct stat& status);

// The session's lock file as open on descriptor `fd`: an open file stays
// the file it is, so a program handed the descriptor knows its identity
// without asking.
struct OpenFileKey {
    int64_t device = 0, inode = 0;
    // Where the chain opened it (the same for every program: an exec keeps
    // the working directory).
    std::string path;
};
void rememberSessionFile(int fd, const struct stat& status, const std::string& path);
std::optional<OpenFileKey> rememberedSessionFile(int fd);
void forgetSessionFile();

// A file this process has just written whole and put in place, when the
// chain remembers the file it replaced: `written` is the fstat of the new
// file before it was renamed into place, so that only that very file is
// remembered with `bytes` (one stat; nothing when another file stands
// there by now).
bool isRemembered(const std::string& path);

// The stat that the last recall took, or the fstat of the file last
// opened to be read (`noteFileJustRead`), when it was of `path`; asked
// once, by the next writer made (whichever file it writes). A writer that
// replaces the file just read (under the session's lock, which keeps
// other writers out) need not look at it again.
void noteFileJustRead(const std::string& path, const struct stat& status);
std::optional<struct stat> takeStatusJustRead(const std::string& path);

// Whether the remembered file at `path`, whose stat gave `status`, was found
// replaceable by this user and is still that very file; and the finding.
bool isRememberedWritable(const std::string& path, const struct stat& status);
void rememberWritable(const std::string& path, const struct stat& status);
void rememberWrittenFile(const std::string& path, const struct stat& written,
                         std::string_view bytes);
// The same, where `placed` is the fstat of the new file, still open, taken
// once it was put in place.
void rememberPlacedFileStatus(const std::string& path, const struct stat& placed,
                              std::string_view bytes);

// The memo as bytes, and back (nothing is kept from bytes that do not
// decode).
std::string encodeFileMemo();
void restoreFileMemo(std::string_view bytes);

}  // namespace proctor
