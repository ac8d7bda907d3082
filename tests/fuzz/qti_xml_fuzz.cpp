// SPDX-License-Identifier: MIT
// QTI item, test and manifest files with the files they refer to. The
// input is one or more files, each after a line "--- NAME" (the first may
// go without: it is f.xml); they are written to a fresh folder and the
// first is imported, as `itembank import` would.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/itembank/formats/qti/qti_reader.h"

namespace {

namespace fs = std::filesystem;

// A name kept inside the folder: letters, digits, ".", "_", "-" and "/"
// between parts that are not "..".
bool plainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '/';
        if (!ok) return false;
    }
    return name.back() != '/';
}

// Writes the files of `input` into `dir`; returns the first one's path.
std::string writeFiles(std::string_view input, const fs::path& dir) {
    std::string first;
    std::string name = "f.xml";
    while (true) {
        if (input.rfind("--- ", 0) == 0) {
            const size_t end = input.find('\n');
            name = std::string(input.substr(4, end == std::string_view::npos ? end : end - 4));
            input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        }
        size_t next = input.find("\n--- ");
        const std::string_view content = input.substr(0, next);
        if (plainName(name)) {
            const fs::path path = dir / name;
            std::error_code ec;
            fs::create_directories(path.parent_path(), ec);
            std::ofstream(path, std::ios::binary) << content;
            if (first.empty()) first = path.string();
        }
        if (next == std::string_view::npos) break;
        input.remove_prefix(next + 1);
    }
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char pattern[] = "/tmp/proctor-fuzz-qti-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 0;
    const fs::path dir = pattern;
    const std::string first =
        writeFiles(std::string_view(reinterpret_cast<const char*>(data), size), dir);
    if (!first.empty()) {
        itembank::ImportLog log;
        try {
            itembank::readQti(first, log);
        } catch (const std::runtime_error&) {
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
