// SPDX-License-Identifier: MIT
#pragma once
// Which reader an input to `itembank import` goes to, told by what the
// file holds more than by its name.

#include <string>
#include <string_view>

namespace itembank {

enum class InputFormat {
    Gift,
    Aiken,
    Text,  // GIFT or Aiken, told by the whole text (looksLikeAiken)
    MoodleXml,
    Qti,  // QTI 3.0, 2 or 1.2: a package (zip or folder), a manifest, a loose item or test
};

// `head` is the start of the file (a few KiB), empty for a folder.
InputFormat detectInputFormat(const std::string& file, bool isFolder, std::string_view head);

// The first `most` bytes of `file`; empty when it cannot be read.
std::string readHead(const std::string& file, size_t most = 4096);

}  // namespace itembank
