// SPDX-License-Identifier: MIT
#pragma once
// What the programs of a chain learnt of the small files they read: the
// bytes of each, with the identity of the file they came from (device,
// inode, size, modification and change times). A file whose identity is
// still the same is not opened again: one stat instead of an open, a
// check, a read and a close. The memo goes along with the carried state.

#include <sys/stat.h>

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

// The memo as bytes, and back (nothing is kept from bytes that do not
// decode).
std::string encodeFileMemo();
void restoreFileMemo(std::string_view bytes);

}  // namespace proctor
