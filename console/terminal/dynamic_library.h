// SPDX-License-Identifier: MIT
#pragma once
// Entry points of a library loaded with dlopen when first wanted, typed by
// the library's own header: `resolve(library, "snd_pcm_open", lib.open)`.

#include <dlfcn.h>

namespace proctor {

template <typename F>
bool resolve(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace proctor
