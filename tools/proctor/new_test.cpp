#include "tools/proctor/new_test.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <sstream>
#include <system_error>

#include "console/failure.h"
#include "console/files.h"
#include "console/output_path.h"
#include "tools/proctor/process.h"

namespace proctor_cmd {
namespace fs = std::filesystem;

namespace {

// A fresh private directory under the system's temporary folder, removed
// with everything in it when this goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "proctor-new-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw fs::filesystem_error("cannot make a temporary directory", pattern,
                                       std::error_code(errno, std::generic_category()));
        }
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// What a folder of sources holds for itembank: item files to pack, and
// every other file as DOS text; hidden files, READMEs and editor backups
// are not part of a test.
struct Sources {
    std::vector<std::string> items;
    std::vector<std::string> texts;
    std::string parms;
};

Sources readSourceFolder(const fs::path& dir) {
    Sources s;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || name.starts_with("README") || name.ends_with("~")) continue;
        (name.ends_with(".items") ? s.items : s.texts).push_back(entry.path().string());
    }
    std::sort(s.items.begin(), s.items.end());
    std::sort(s.texts.begin(), s.texts.end());
    const fs::path parms = findWithoutCase(dir, "PARMS.TXT");
    if (!parms.empty()) s.parms = parms.string();
    return s;
}

bool runItembank(const Layout& layout, std::vector<std::string> args, std::ostream& err) {
    const int status = runAndWait(layout.itembank, args);
    if (status == 127) {
        err << "proctor: cannot run " << layout.itembank.string() << "\n";
    }
    return status == 0;
}

// Packs the sources in `src` into `stage`; false with the reason on `err`.
bool packSourceFolder(const fs::path& src, const fs::path& stage, const Layout& layout,
                      std::ostream& err) {
    const Sources s = readSourceFolder(src);
    if (s.parms.empty()) {
        err << "proctor: " << src.string() << " has no PARMS.TXT; a test's sources need one\n";
        return false;
    }
    if (s.items.empty()) {
        err << "proctor: " << src.string() << " has no .items files to pack\n";
        return false;
    }
    std::vector<std::string> pack = {"pack", "--parms", s.parms};
    pack.insert(pack.end(), s.items.begin(), s.items.end());
    pack.insert(pack.end(), {"-o", stage.string()});
    std::vector<std::string> text = {"text"};
    text.insert(text.end(), s.texts.begin(), s.texts.end());
    text.insert(text.end(), {"-o", stage.string()});
    return runItembank(layout, pack, err) && runItembank(layout, text, err);
}

// Fills `stage` with the test to lay out; false with the reason on `err`.
bool stageTest(const Invocation& inv, const fs::path& stage, const Layout& layout,
               std::ostream& err) {
    if (inv.from.empty()) {
        if (!fs::exists(layout.sampleDir / "PARMS.TXT")) {
            err << "proctor: the sample test is not installed (no " << layout.sampleDir.string()
                << "/PARMS.TXT)\n";
            return false;
        }
        for (const auto& entry : fs::directory_iterator(layout.sampleDir)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && !name.starts_with(".")) {
                fs::copy_file(entry.path(), stage / name);
            }
        }
        return true;
    }
    if (inv.from.size() == 1 && fs::is_directory(inv.from[0])) {
        return packSourceFolder(inv.from[0], stage, layout, err);
    }
    for (const std::string& file : inv.from) {
        if (!fs::is_regular_file(file)) {
            err << "proctor: " << file
                << (fs::is_directory(file) ? " is a folder; give one source folder alone"
                                           : ": no such file")
                << "\n";
            return false;
        }
    }
    TempDir sources;
    std::vector<std::string> import = {"import"};
    import.insert(import.end(), inv.from.begin(), inv.from.end());
    import.insert(import.end(), {"-o", sources.path().string()});
    return runItembank(layout, import, err) &&
           packSourceFolder(sources.path(), stage, layout, err);
}

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        throw fs::filesystem_error("cannot read", file,
                                   std::make_error_code(std::errc::io_error));
    }
    return bytes.str();
}

// Copies every staged file into `dir` with the programs' own whole-file
// writer, so that no file is left half-written (and an old file of the same
// name in another case is the one replaced).
size_t copyInto(const fs::path& stage, const fs::path& dir) {
    fs::create_directories(dir);
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(stage)) {
        // Only files are written in the test's folder: a pipe or a device
        // of that name is refused, not replaced.
        std::ostringstream unused;
        proctor::writeOutput((dir / entry.path().filename()).string(), readWhole(entry.path()),
                             unused, proctor::OutputUse::InFolder);
        ++count;
    }
    return count;
}

}  // namespace

int layOutTest(const Invocation& inv, const Layout& layout, std::ostream& out, std::ostream& err) {
    const fs::path dir = inv.dir;
    try {
        if (fs::exists(dir) && !fs::is_directory(dir)) {
            err << "proctor: " << dir.string() << " is not a directory\n";
            return 1;
        }
        const fs::path existing = fs::exists(dir) ? findWithoutCase(dir, "PARMS.TXT") : fs::path();
        if (!existing.empty() && !inv.force) {
            err << "proctor: " << dir.string() << " already holds a test ("
                << existing.filename().string()
                << "); --force lays the new one over it, results and all\n";
            return 1;
        }
        TempDir stage;
        if (!stageTest(inv, stage.path(), layout, err)) {
            err << "proctor: nothing was written to " << dir.string() << "\n";
            return 1;
        }
        const size_t count = copyInto(stage.path(), dir);
        out << "Laid out a test in " << dir.string() << " (" << count
            << " files). Run it with: proctor " << dir.string() << "\n";
        return 0;
    } catch (const fs::filesystem_error& e) {
        err << "proctor: " << e.code().message() << ": " << e.path1().string() << "\n";
        return 1;
    } catch (const proctor::Failure& failure) {
        err << "proctor: cannot write " << dir.string() << ": " << failure.what() << "\n";
        return 1;
    } catch (const std::runtime_error& failure) {
        // A file of the test that could not be written, or was not a file.
        err << "proctor: " << failure.what() << "\n";
        return 1;
    }
}

}  // namespace proctor_cmd
