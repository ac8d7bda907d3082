// SPDX-License-Identifier: MIT
#pragma once
// A system library opened by its soname when a command first needs it, so
// that a run which reads no HTML and no package (pack, check, text) never
// pays for loading it and the libraries it pulls in.

#include <stdexcept>
#include <string>

namespace itembank {

// The library is not installed, or lacks a symbol this build calls.
class MissingLibrary : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class LoadedLibrary {
  public:
    // `purpose` says what needs it, for the message when it cannot be
    // loaded: "reading HTML text". Throws MissingLibrary.
    LoadedLibrary(const char* soname, const char* purpose);
    // Kept open to the end of the run: what it gave out stays valid.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // The address of `name`; throws MissingLibrary when there is none.
    void* symbol(const char* name) const;

    // The function `name`, typed as the library's header declares it:
    // load(zip_open, "zip_open") fills a decltype(&zip_open).
    template <typename Function>
    void load(Function*& into, const char* name) const {
        into = reinterpret_cast<Function*>(symbol(name));
    }

  private:
    std::string soname_;
    std::string purpose_;
    void* handle_;
};

}  // namespace itembank
