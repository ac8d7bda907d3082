// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a text input (GIFT, Aiken) as UTF-8: in the encoding the
// teacher names, else UTF-8, else (the "ANSI" files of Windows) Windows-1252.

#include <string>
#include <string_view>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

// `encoding` empty: UTF-8 as it stands, a file with a UTF-16 byte-order
// mark as UTF-16, and anything else as Windows-1252 with one warning.
// Otherwise converted from `encoding` by iconv; throws std::runtime_error
// naming the file and the line where the bytes are not of that encoding.
// A byte-order mark is dropped.
std::string decodeInput(const std::string& file, std::string_view bytes,
                        const std::string& encoding, ImportLog& log);

// Whether iconv knows `encoding`.
bool knownEncoding(const std::string& encoding);

}  // namespace itembank
