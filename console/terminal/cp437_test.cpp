// SPDX-License-Identifier: MIT
#include "console/cp437.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace proctor {
namespace {

// The system's own converter is the reference for the upper half.
std::u32string iconvUpperHalf() {
    // A writable array, because mkdtemp puts the name it chose in place of the X's.
    char dirTemplate[] = "/tmp/cp437-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    {
        // The inner scope closes the stream, so all 128 bytes are in the file before iconv reads
        // it.
        std::ofstream out(dir + "/in.bin", std::ios::binary);
        for (int code = 128; code < 256; ++code) out.put(static_cast<char>(code));
    }
    const std::string command =
        "iconv -f IBM437 -t UTF-32LE " + dir + "/in.bin > " + dir + "/out.bin";
    // The status is only looked at after the clean-up, so a failed conversion leaves no files
    // behind; rmdir needs the directory empty, so the files go first.
    const int status = std::system(command.c_str());
    std::ifstream in(dir + "/out.bin", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::remove((dir + "/in.bin").c_str());
    std::remove((dir + "/out.bin").c_str());
    rmdir(dir.c_str());
    if (status != 0) return {};
    std::u32string points;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t c = 0;
        // UTF-32LE has the lowest byte first, so the bytes are taken from the last to the first:
        // C7 00 00 00 gives 0xC7, the point of code 128.
        for (int b = 3; b >= 0; --b) c = (c << 8) | static_cast<uint8_t>(bytes[i + b]);
        points += static_cast<char32_t>(c);
    }
    return points;
}

char32_t glyph(int code) {
    size_t length = 0;
    const std::string_view utf8 = cp437ToUtf8(static_cast<uint8_t>(code));
    const char32_t point = decodeUtf8One(utf8, &length);
    // U+FFFD stands for a mapping that is not exactly one character, so the comparison with the
    // expected point fails.
    return length == utf8.size() ? point : 0xFFFD;  // one character, nothing more
}

TEST(Cp437, UpperHalfMatchesIconv) {
    const std::u32string reference = iconvUpperHalf();
    // An assertion that ends the test, since the loop indexes the reference up to 127 and a failed
    // conversion returns an empty string.
    ASSERT_EQ(reference.size(), 128u) << "iconv -f IBM437 did not convert 128 codes";
    for (int code = 128; code < 256; ++code) {
        EXPECT_EQ(static_cast<uint32_t>(glyph(code)), static_cast<uint32_t>(reference[code - 128]))
            << "code " << code;
    }
}

TEST(Cp437, LowGlyphsAndMarkers) {
    EXPECT_EQ(glyph(0), U' ');
    EXPECT_EQ(glyph(1), U'\u263A');
    EXPECT_EQ(glyph(16), U'\u25BA');  // the marker's point
    EXPECT_EQ(glyph(17), U'\u25C4');  // the Enter glyph's point
    EXPECT_EQ(glyph(29), U'\u2194');
    EXPECT_EQ(glyph(31), U'\u25BC');
    EXPECT_EQ(glyph(127), U'\u2302');
    for (int code = 32; code < 127; ++code) EXPECT_EQ(glyph(code), char32_t(code)) << code;
}

TEST(Cp437, UpperHalfMapsBack) {
    for (int code = 128; code < 256; ++code) {
        // The way there and back must give the same code, so two upper codes sharing one glyph
        // would fail here too.
        EXPECT_EQ(utf8CharToCp437(glyph(code)), std::optional<uint8_t>(code)) << code;
    }
    EXPECT_EQ(utf8CharToCp437(U'\u20AC'), std::nullopt);  // no euro sign in the code page
}

}  // namespace
}  // namespace proctor
