// SPDX-License-Identifier: MIT
#include "tools/serve/xterm_bundle.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace serve {
namespace fs = std::filesystem;

namespace {

// Joins a tree of CommonJS modules into one script string. bundleXterm gathers the .js paths and
// writes each file's text as a function in `defs`, keyed by its relative path without the
// extension. kLoader then closes the function that text opened and runs public/Terminal, which
// pulls in its requirements on demand.
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A module enters `cache` before its body runs, so a require cycle gets the partly filled exports
// instead of recursing forever. From 'browser/A', '../common/B' drops 'A', then 'browser', and
// gives 'common/B'.
constexpr const char* kLoader = R"(
  var cache = {};
  function resolve(from, name) {
    if (name.charAt(0) !== '.') return name;
    var parts = from.split('/');
    parts.pop();
    name.split('/').forEach(function (p) {
      if (p === '..') parts.pop(); else if (p !== '.' && p !== '') parts.push(p);
    });
    return parts.join('/');
  }
  function load(id) {
    if (id.slice(-3) === '.js') id = id.slice(0, -3);
    if (!(id in defs) && (id + '/index') in defs) id += '/index';
    if (!(id in defs)) throw new Error('xterm.js: no module ' + id);
    if (id in cache) return cache[id].exports;
    var module = {exports: {}};
    cache[id] = module;
    defs[id].call(module.exports, module.exports,
                  function (name) { return load(resolve(id, name)); }, module);
    return module.exports;
  }
  window.Terminal = load('public/Terminal').Terminal;
})();
)";

}  // namespace

std::string bundleXterm(const fs::path& libDir) {
    std::error_code ec;
    std::vector<fs::path> modules;
    for (auto it = fs::recursive_directory_iterator(libDir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The add-ons are not used by the page.
        if (it->is_directory(ec) && it.depth() == 0 && name == "addons") {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file(ec) && endsWith(name, ".js") && !endsWith(name, ".test.js"))
            modules.push_back(it->path());
    }
    // A walk that failed and a tree without the entry module end in the same error.
    if (ec || std::find(modules.begin(), modules.end(), libDir / "public" / "Terminal.js") ==
                  modules.end())
        throw std::runtime_error("xterm.js is not installed (no " +
                                 (libDir / "public" / "Terminal.js").string() +
                                 "): install Debian's node-xterm");
    // Directory iteration has no set order; sorting keeps the script the same for the same files.
    std::sort(modules.begin(), modules.end());
    std::string script = "(function () {\n  'use strict';\n  var defs = {};\n";
    for (const fs::path& module : modules) {
        std::ifstream in(module, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string id = module.lexically_relative(libDir).string();
        // Drops ".js", which the filter above guarantees: "public/Terminal.js" becomes
        // "public/Terminal", the form load() looks up.
        id.resize(id.size() - 3);
        // The newline after the text keeps a closing // comment in a module from swallowing the
        // brace.
        script += "  defs[" + nlohmann::json(id).dump() +
                  "] = function (exports, require, module) {\n" + text.str() + "\n};\n";
    }
    return script + kLoader;
}

}  // namespace serve
