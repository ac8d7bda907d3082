// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/loaded_library.h"

#include <dlfcn.h>

namespace itembank {

namespace {

// Opens a shared library and looks up its functions, turning a failure of either step into a
// MissingLibrary that names the purpose, the library and the loader's own reason.
std::string lastError() {
    const char* error = dlerror();
    return error != nullptr ? error : "unknown error";
}

}  // namespace

LoadedLibrary::LoadedLibrary(const char* soname, const char* purpose)
    : soname_(soname), purpose_(purpose), handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) {
        throw MissingLibrary(purpose_ + " needs the system library " + soname_ +
                             ", which cannot be loaded: " + lastError());
    }
}

void* LoadedLibrary::symbol(const char* name) const {
    // Clears any earlier error, so that lastError reports on this lookup alone.
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) {
        throw MissingLibrary(purpose_ + " needs " + name + " of " + soname_ +
                             ", which it lacks: " + lastError());
    }
    return address;
}

}  // namespace itembank
