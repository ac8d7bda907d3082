// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/input_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

#include "console/cp437.h"

namespace itembank {

namespace {

// Decodes one character at a time and stops at the first malformed one.
bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const char32_t cp = proctor::decodeUtf8One(text.substr(i), &length);
        // The decoder reports bad bytes as U+FFFD, but a text may contain that character itself.
        // Only when the bytes are not its proper encoding, EF BF BD, is the text malformed.
        if (cp == 0xFFFD && text.substr(i, length) != "\xEF\xBF\xBD") return false;
        i += length;
    }
    return true;
}

// Owns one iconv handle that converts to UTF-8. It cannot be copied, since two owners would close
// the same handle twice. Opening may fail, so ok() has to be asked before convert when the name
// comes from outside.
class Iconv {
  public:
    explicit Iconv(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {}
    ~Iconv() {
        if (ok()) iconv_close(handle_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // The bytes in UTF-8; `bad` is where conversion stopped on bytes that
    // are not of the encoding (npos when none). With `replace`, such a
    // byte becomes U+FFFD and conversion goes on.
    std::string convert(std::string_view bytes, bool replace, size_t& bad) {
        std::string out;
        bad = std::string_view::npos;
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        char buffer[4096];
        while (true) {
            char* to = buffer;
            size_t toLeft = sizeof buffer;
            const size_t done = iconv(handle_, inLeft > 0 ? &in : nullptr, &inLeft, &to, &toLeft);
            // Appended before the result is looked at, because iconv may stop with an error after
            // converting part of the input.
            out.append(buffer, static_cast<size_t>(to - buffer));
            if (done != static_cast<size_t>(-1)) {
                if (inLeft == 0) break;
                continue;
            }
            // The output buffer is full; the next round empties it and goes on from where `in` now
            // stands.
            if (errno == E2BIG) continue;
            // EILSEQ, or EINVAL: a sequence cut off at the end.
            if (!replace) {
                // iconv has moved past all it could convert, so with 100 bytes given and 40 left,
                // the bad one is at offset 60.
                bad = bytes.size() - inLeft;
                return out;
            }
            out += "\xEF\xBF\xBD";
            ++in;
            --inLeft;
            if (inLeft == 0) break;
        }
        return out;
    }

  private:
    iconv_t handle_;
};

std::string withoutMark(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

int lineOf(std::string_view bytes, size_t at) {
    int line = 1;
    for (size_t i = 0; i < at && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') ++line;
    }
    return line;
}

}  // namespace

bool knownEncoding(const std::string& encoding) {
    return Iconv(encoding).ok();
}

std::string decodeInput(const std::string& file, std::string_view bytes,
                        const std::string& encoding, ImportLog& log) {
    if (encoding.empty()) {
        // Asked first, so plain ASCII also ends here and gives no warning.
        if (isUtf8(bytes)) return withoutMark(std::string(bytes));
        // Neither FF nor FE can occur in UTF-8, so a file with such a mark always gets past the
        // test above.
        const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
        Iconv iconv(utf16 ? "UTF-16" : "WINDOWS-1252");
        size_t bad = 0;
        // With no encoding named, bytes that cannot be converted become U+FFFD instead of stopping
        // the import.
        std::string text = iconv.convert(bytes, true, bad);
        if (!utf16) {
            log.warn(file, "not UTF-8: read as Windows-1252 (--encoding names another)");
        }
        return withoutMark(std::move(text));
    }
    Iconv iconv(encoding);
    if (!iconv.ok())
        throw std::runtime_error("--encoding " + encoding + ": iconv knows no such encoding");
    size_t bad = 0;
    // A named encoding is taken at its word: nothing is replaced, and the first bad byte is an
    // error.
    std::string text = iconv.convert(bytes, false, bad);
    if (bad != std::string_view::npos) {
        throw std::runtime_error(file + ":" + std::to_string(lineOf(bytes, bad)) + ": not " +
                                 visibleText(encoding) + " text");
    }
    return withoutMark(std::move(text));
}

}  // namespace itembank
