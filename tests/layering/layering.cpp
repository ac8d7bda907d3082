// SPDX-License-Identifier: MIT
#include "tests/layering/layering.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>

namespace proctor::layering {

namespace {

namespace fs = std::filesystem;

// One row of the layering table. A folder is a plain path prefix and may end inside a file name,
// as "engine/window_stack" does. includeFault finds the rows of both paths and looks for the
// included one's folder in mayInclude, so the entries there must be spelled exactly as the rows
// are; layeringFaults puts the question for each quoted include of the source tree.
struct Layer {
    std::string_view folder;
    std::vector<std::string_view> mayInclude;  // folders, besides its own
};

// The most specific prefix first: the window layer before the engine.
const std::array<Layer, 23>& layers() {
    // The size must equal the number of rows: a spare element would have an empty folder, which is
    // a prefix of every path and would catch whatever the rows before it had not. The table is
    // static because layerOf hands out pointers into it.
    static const std::array<Layer, 23> table = {{
        {"console/", {}},
        {"common/", {"console/"}},
        {"engine/window_stack", {"console/", "common/"}},
        {"engine/", {"console/", "common/", "engine/window_stack"}},
        {"reports/common/", {"console/", "common/"}},
        {"reports/outcomes/", {"console/", "common/", "reports/common/"}},
        {"reports/tally/", {"console/", "common/", "reports/common/"}},
        {"reports/errata/", {"console/", "common/", "reports/common/"}},
        {"reports/barchart/", {"console/", "common/", "reports/common/"}},
        {"splash/", {"console/", "common/"}},
        {"chooser/", {"console/", "common/"}},
        {"bankrset/", {"console/", "common/"}},
        // itembank's parts: an exchange format reads into the imported-item
        // model with the shared helpers, and never includes another format
        // or the command line.
        {"tools/itembank/formats/gift/",
         {"console/", "common/", "tools/itembank/shared/", "tools/itembank/exchange/"}},
        {"tools/itembank/formats/aiken/",
         {"console/", "common/", "tools/itembank/shared/", "tools/itembank/exchange/"}},
        {"tools/itembank/formats/qti/",
         {"console/", "common/", "tools/itembank/shared/", "tools/itembank/exchange/"}},
        {"tools/itembank/formats/moodle_xml/",
         {"console/", "common/", "tools/itembank/shared/", "tools/itembank/exchange/"}},
        {"tools/itembank/shared/", {"console/", "common/", "tools/itembank/exchange/"}},
        {"tools/itembank/exchange/",
         {"console/", "common/", "tools/itembank/shared/", "tools/itembank/source/"}},
        {"tools/itembank/source/",
         {"console/", "common/", "tools/itembank/shared/", "tools/itembank/exchange/"}},
        // The command-line convention of the tools stands on CLI11 alone.
        {"tools/cli/", {}},
        {"tools/itembank/",
         {"console/", "common/", "tools/cli/", "tools/itembank/source/", "tools/itembank/exchange/",
          "tools/itembank/shared/", "tools/itembank/formats/gift/", "tools/itembank/formats/aiken/",
          "tools/itembank/formats/qti/", "tools/itembank/formats/moodle_xml/"}},
        {"tools/proctor/", {"console/", "common/", "tools/cli/"}},
        {"tools/results/", {"console/", "common/", "reports/common/", "tools/cli/"}},
    }};
    return table;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of a shorter text, which then compares unequal, so no length check
    // is needed.
    return text.substr(0, prefix.size()) == prefix;
}

// The tests beside the code and their fixtures.
bool isTestCode(std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole path is the name.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return name.ends_with("_test.cpp") || name.find("fixture") != std::string_view::npos ||
           name.find("test_support") != std::string_view::npos;
}

// The first matching row wins: "engine/window_stack.cpp" gets the window layer and
// "engine/key_loop.cpp" falls through to "engine/". With the rows the other way round the window
// layer would never be found.
const Layer* layerOf(std::string_view path) {
    for (const Layer& layer : layers()) {
        if (startsWith(path, layer.folder)) return &layer;
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> includeFault(std::string_view file, std::string_view included) {
    const Layer* from = layerOf(file);
    if (from == nullptr) return std::nullopt;
    // This comes before the lookup of the included path, because tests/ has no row and would pass
    // below as a header of no layer.
    if (startsWith(included, "tests/") && !isTestCode(file))
        return std::string(from->folder) + " may include tests/ only in its tests";
    const Layer* to = layerOf(included);
    // Headers of no layer (tests/, the system's) are not ours to order.
    if (to == nullptr || to == from) return std::nullopt;
    const auto& allowed = from->mayInclude;
    // Whole folders are compared, not prefixes, so leave to include "engine/" would not cover
    // "engine/window_stack"; each is listed by itself.
    if (std::find(allowed.begin(), allowed.end(), to->folder) != allowed.end()) return std::nullopt;
    return std::string(from->folder) + " may not include " + std::string(to->folder);
}

std::vector<std::string> layeringFaults(const std::string& sourceRoot) {
    // Only quoted includes match, and only where # is the first thing on the line after blanks, so
    // an include behind // is passed over.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> faults;
    const fs::path root(sourceRoot);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::directory_entry& entry = *it;
        // generic_string puts "/" between the parts on every platform, as the table's prefixes
        // have it.
        const std::string file = fs::relative(entry.path(), root).generic_string();
        // Only the layered folders hold sources to check.
        if (entry.is_directory() && it.depth() == 0 && !layerOf(file + "/") && file != "reports" &&
            file != "tools") {
            // Keeps the walk out of this top folder. "reports" and "tools" have no row of their
            // own but hold layered folders, so they are excepted above.
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            if (auto fault = includeFault(file, m[1].str())) {
                faults.push_back(file + ":" + std::to_string(number) + ": includes " + m[1].str() +
                                 " (" + *fault + ")");
            }
        }
    }
    std::sort(faults.begin(), faults.end());
    return faults;
}

}  // namespace proctor::layering
