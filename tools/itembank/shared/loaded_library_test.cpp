// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/loaded_library.h"

#include <gtest/gtest.h>

#include "tools/itembank/shared/xml_library.h"
#include "tools/itembank/shared/zip_library.h"

namespace itembank {
namespace {

// A library or a call that is not there is said plainly, naming what needed it.
TEST(LoadedLibrary, WhatIsMissingIsNamedWithItsPurpose) {
    try {
        LoadedLibrary("libnot-installed-anywhere.so.9", "reading a made-up format");
        FAIL() << "loaded a library that does not exist";
    } catch (const MissingLibrary& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("reading a made-up format needs the system library "
                               "libnot-installed-anywhere.so.9, which cannot be loaded"),
                  std::string::npos)
            << message;
    }
    const LoadedLibrary libc("libc.so.6", "counting");
    try {
        libc.symbol("no_such_function_in_libc");
        FAIL() << "found a symbol that does not exist";
    } catch (const MissingLibrary& e) {
        EXPECT_NE(
            std::string(e.what()).find("counting needs no_such_function_in_libc of libc.so.6"),
            std::string::npos)
            << e.what();
    }
}

// The sonames this build found load, with every call the tool makes.
TEST(LoadedLibrary, TheFormatsLibrariesLoadWhole) {
    const ZipLibrary& zip = zipLibrary();
    EXPECT_NE(zip.stat_init, nullptr);
    EXPECT_EQ(&zip, &zipLibrary());
    const XmlLibrary& xml = xmlLibrary();
    EXPECT_NE(xml.free, nullptr);
}

}  // namespace
}  // namespace itembank
