// SPDX-License-Identifier: MIT
// terminfo's key capabilities. libtinfo is loaded only when a program
// wants them (once per package run: the answers are carried across
// hand-offs), so most starts never map it; a program linked statically
// has it inside. term.h defines macros with common names, so it stays in
// this file.
#include "console/terminal/terminfo_keys.h"

#include <curses.h>
#include <dlfcn.h>
#include <term.h>

#include <cstdlib>

#include "console/keys.h"
#include "console/terminal/dynamic_library.h"

namespace proctor {

namespace {

// The entry points used, typed by the library's own header.
struct TinfoLib {
    decltype(&setupterm) setUp = nullptr;
    decltype(&tigetstr) getString = nullptr;
    decltype(&set_curterm) setCurrent = nullptr;
    decltype(&del_curterm) remove = nullptr;
};

std::optional<TinfoLib> loadTinfo() {
#if PROCTOR_TINFO_LINKED
    // A program linked statically has libtinfo inside (it cannot load it).
    return TinfoLib{setupterm, tigetstr, set_curterm, del_curterm};
#else
    // Kept loaded: unloading buys nothing for a program that ends soon.
    void* library = dlopen("libtinfo.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    TinfoLib lib;
    if (!resolve(library, "setupterm", lib.setUp) || !resolve(library, "tigetstr", lib.getString) ||
        !resolve(library, "set_curterm", lib.setCurrent) ||
        !resolve(library, "del_curterm", lib.remove))
        return std::nullopt;
    return lib;
#endif
}

}  // namespace

std::vector<KeySequence> terminfoKeySequences(int fd) {
    std::vector<KeySequence> found;
    const char* term = std::getenv("TERM");
    if (!term || !*term) return found;
    const std::optional<TinfoLib> lib = loadTinfo();
    if (!lib) return found;
    int error = 0;
    // With an error pointer setupterm reports instead of printing.
    if (lib->setUp(term, fd, &error) != OK) return found;

    struct Capability {
        const char* name;
        RawKey key;
    };
    std::vector<Capability> capabilities = {
        {"kcuu1", {keys::kUp, 0}},     {"kcud1", {keys::kDown, 0}},   {"kcub1", {keys::kLeft, 0}},
        {"kcuf1", {keys::kRight, 0}},  {"khome", {keys::kHome, 0}},   {"kend", {keys::kEnd, 0}},
        {"kich1", {keys::kInsert, 0}}, {"kdch1", {keys::kDelete, 0}}, {"kpp", {keys::kPageUp, 0}},
        {"knp", {keys::kPageDown, 0}},
    };
    for (int n = 1; n <= 10; ++n) capabilities.push_back({nullptr, {{}, n}});
    static const char* const kFunctionNames[] = {"kf1", "kf2", "kf3", "kf4", "kf5",
                                                 "kf6", "kf7", "kf8", "kf9", "kf10"};
    for (const Capability& c : capabilities) {
        const char* name = c.name ? c.name : kFunctionNames[c.key.functionKey - 1];
        const char* value = lib->getString(const_cast<char*>(name));
        if (value == nullptr || value == reinterpret_cast<const char*>(-1)) continue;
        if (value[0] != '\x1b' || value[1] == '\0') continue;
        found.push_back({value, c.key});
    }
    lib->remove(lib->setCurrent(nullptr));
    return found;
}

}  // namespace proctor
