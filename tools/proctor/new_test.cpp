// SPDX-License-Identifier: MIT
#include "tools/proctor/new_test.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <system_error>

#include "console/change_set.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/output_path.h"
#include "console/session_lock.h"
#include "tools/proctor/process.h"
#include "tools/proctor/roster.h"

namespace proctor_cmd {
namespace fs = std::filesystem;

namespace {

// Where the test is made before it is copied into place. Nothing there
// needs to outlive the run, yet the tools write it as durably as a test's
// own folder: in memory (a tmpfs, where a sync costs nothing) that costs
// no disk writes. A TMPDIR that the user set is where the user wants it.
fs::path scratchRoot() {
    const char* chosen = std::getenv("TMPDIR");
    if ((chosen == nullptr || *chosen == '\0') && ::access("/dev/shm", W_OK | X_OK) == 0 &&
        fs::is_directory("/dev/shm")) {
        return "/dev/shm";
    }
    return fs::temp_directory_path();
}

// A fresh private directory for scratch work, removed with everything in
// it when this goes.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (scratchRoot() / "proctor-new-XXXXXX").string();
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

std::string upper(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// The files the tool makes for each test (where it stands, the results):
// a source folder's own are never laid out, so a folder copied from
// another test cannot bring that test's counts along.
bool isResultsFile(const std::string& name) {
    const std::string dos = upper(name);
    const auto perSection = [&](const char* stem) {
        return dos.size() == 9 && dos.starts_with(stem) &&
               std::isdigit(static_cast<unsigned char>(dos[8]));
    };
    return dos == "SECT.NUM" || perSection("SECTRES.") || perSection("SECTIDX.") ||
           perSection("SECTDAT.");
}

// What a folder of sources holds for itembank: item files to pack, and
// every other file as DOS text; hidden files, READMEs, editor backups and
// results files are not part of a test's sources.
struct Sources {
    std::vector<std::string> items;
    std::vector<std::string> texts;
};

Sources readSourceFolder(const fs::path& dir) {
    Sources s;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") || name.starts_with("README") || name.ends_with("~")) continue;
        if (name.ends_with(".items")) {
            s.items.push_back(entry.path().string());
        } else if (!isResultsFile(name)) {
            s.texts.push_back(entry.path().string());
        }
    }
    std::sort(s.items.begin(), s.items.end());
    std::sort(s.texts.begin(), s.texts.end());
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
// What the folder lacks (all but the items) is made from the templates
// first, and the results files always are. `extra` goes to pack (--quiet
// for sources the import has checked and reported on).
bool packSourceFolder(const fs::path& src, const fs::path& stage, const Invocation& inv,
                      const Layout& layout, std::ostream& err,
                      const std::vector<std::string>& extra = {}) {
    TempDir made;
    std::vector<std::string> complete = {"complete", src.string(), "-o", made.path().string()};
    if (!inv.title.empty()) complete.insert(complete.end(), {"--title", inv.title});
    if (!runItembank(layout, complete, err)) return false;
    const Sources s = readSourceFolder(src);
    std::set<std::string> madeNames;
    std::vector<std::string> texts;
    for (const auto& entry : fs::directory_iterator(made.path())) {
        madeNames.insert(upper(entry.path().filename().string()));
        texts.push_back(entry.path().string());
    }
    for (const std::string& file : s.texts) {
        if (!madeNames.count(upper(fs::path(file).filename().string()))) texts.push_back(file);
    }
    std::sort(texts.begin(), texts.end());
    std::vector<std::string> pack = {"pack", "--parms", (made.path() / "PARMS.TXT").string()};
    pack.insert(pack.end(), extra.begin(), extra.end());
    pack.insert(pack.end(), s.items.begin(), s.items.end());
    pack.insert(pack.end(), {"-o", stage.string()});
    std::vector<std::string> text = {"text"};
    text.insert(text.end(), texts.begin(), texts.end());
    text.insert(text.end(), {"-o", stage.string()});
    return runItembank(layout, pack, err) && runItembank(layout, text, err);
}

// The import's results files are made again beside the rest; a source
// folder's own screens (its logo, menu, frame) replace the templates, but
// not its notices, which the import may have numbered otherwise.
void takeFolderScreens(const Invocation& inv, const fs::path& sources) {
    for (const auto& entry : fs::directory_iterator(sources)) {
        if (isResultsFile(entry.path().filename().string())) fs::remove(entry.path());
    }
    for (const std::string& folder : inv.from) {
        if (!fs::is_directory(folder)) continue;
        for (const std::string& file : readSourceFolder(folder).texts) {
            const std::string name = upper(fs::path(file).filename().string());
            const bool remade = name == "PARMS.TXT" || name == "CATNAMES" ||
                                name.starts_with("FP.") || name.starts_with("NOTICE.") ||
                                (name == "TITLE" && !inv.title.empty());
            if (remade) continue;
            const fs::path old = findWithoutCase(sources, name);
            if (!old.empty()) fs::remove(old);
            fs::copy_file(file, sources / fs::path(file).filename());
        }
    }
}

// An unzipped export (a QTI package or a cartridge) holds its manifest at
// its top or in its one folder; it goes to the import, not to pack.
bool isPackageFolder(const fs::path& dir) {
    if (!findWithoutCase(dir, "imsmanifest.xml").empty()) return true;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_directory(ec) && !findWithoutCase(entry.path(), "imsmanifest.xml").empty()) {
            return true;
        }
    }
    return false;
}

// A test ready to be copied into its directory.
struct StagedTest {
    fs::path dir;
    fs::path stage;
};

// Fills folders under `work` with the tests to lay out; false with the
// reason on `err`.
bool stageTests(const Invocation& inv, const fs::path& work, const Layout& layout,
                std::vector<StagedTest>& tests, std::ostream& err) {
    const fs::path stage = work / "stage";
    fs::create_directory(stage);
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
        tests.push_back({inv.dir, stage});
        return true;
    }
    if (inv.from.size() == 1 && fs::is_directory(inv.from[0]) && !isPackageFolder(inv.from[0])) {
        if (!inv.perSection.empty() || !inv.sectionBy.empty()) {
            err << "proctor: --per-section and --section-by divide questions to import; the "
                   "sections of "
                << inv.from[0] << " are its .items files\n";
            return false;
        }
        if (!inv.importOptions.empty()) {
            err << "proctor: " << inv.importOptions.front()
                << " is for item files to import, not a source folder\n";
            return false;
        }
        tests.push_back({inv.dir, stage});
        return packSourceFolder(inv.from[0], stage, inv, layout, err);
    }
    for (const std::string& file : inv.from) {
        if (!fs::exists(file)) {
            err << "proctor: " << file << ": no such file\n";
            return false;
        }
    }
    // Question files, with item sources among them: all come in through the
    // import, which numbers the sections and the topics across them.
    const fs::path sources = work / "src";
    std::vector<std::string> import = {"import"};
    import.insert(import.end(), inv.from.begin(), inv.from.end());
    import.insert(import.end(), inv.importOptions.begin(), inv.importOptions.end());
    import.insert(import.end(), {"-o", sources.string()});
    if (!inv.title.empty()) import.insert(import.end(), {"--title", inv.title});
    if (!inv.perSection.empty()) import.insert(import.end(), {"--per-section", inv.perSection});
    if (!inv.sectionBy.empty()) import.insert(import.end(), {"--section-by", inv.sectionBy});
    if (!runItembank(layout, import, err)) return false;
    // A bank split into several tests comes as src-1, src-2, ...
    std::vector<std::pair<std::string, fs::path>> made;
    std::string base = inv.dir;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const auto part = [&](int k) { return fs::path(sources.string() + "-" + std::to_string(k)); };
    if (fs::is_directory(sources)) {
        made.push_back({inv.dir, sources});
    } else {
        for (int k = 1; fs::is_directory(part(k)); ++k) {
            made.push_back({base + "-" + std::to_string(k), part(k)});
        }
    }
    for (size_t t = 0; t < made.size(); ++t) {
        const fs::path partStage =
            made.size() == 1 ? stage : work / ("stage-" + std::to_string(t + 1));
        fs::create_directories(partStage);
        takeFolderScreens(inv, made[t].second);
        if (!packSourceFolder(made[t].second, partStage, inv, layout, err, {"--quiet"})) {
            return false;
        }
        tests.push_back({made[t].first, partStage});
    }
    return !tests.empty();
}

// Why `dir` cannot take a test, or empty when it can: a test is laid out
// in a new or empty directory, or over a test with --force; never among a
// teacher's other files, which a case-blind name would replace.
std::string refusalFor(const fs::path& dir, bool force) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) return "";
    if (!fs::is_directory(dir, ec)) return dir.string() + " is not a directory";
    const fs::path existing = findWithoutCase(dir, "PARMS.TXT");
    if (!existing.empty()) {
        if (force) return "";
        return dir.string() + " already holds a test (" + existing.filename().string() +
               "); --force lays the new one over it, results and all";
    }
    if (!fs::is_empty(dir, ec)) {
        return dir.string() +
               " is not empty and holds no test; lay the test out in a new or empty directory "
               "(--force replaces only a test)";
    }
    return "";
}

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in) {
        throw fs::filesystem_error("cannot read", file, std::make_error_code(std::errc::io_error));
    }
    return bytes.str();
}

// Copies every staged file into `dir` with the programs' own whole-file
// writer, all of them as one change: a kill or a full disk leaves the old
// test whole or the new one whole, never files of both (and an old file of
// the same name in another case is the one replaced). The directory itself
// stays (its owner, its permissions, whatever else it holds, a shell that
// sits in it): the journal does on every file system what a swap of
// directories would do only on some.
size_t copyInto(const fs::path& stage, const fs::path& dir) {
    fs::create_directories(dir);
    // Not while a student is taking the test there.
    const proctor::SessionLock session(dir.string());
    // A test is dozens of files: synced together, one flush of the file
    // system's log, not one a file.
    proctor::ChangeSet change(proctor::FileSync::kAllAtCommit);
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(stage)) {
        // Only files are replaced in the test's folder: a pipe or a device
        // of that name is refused, not replaced.
        const std::string path = (dir / entry.path().filename()).string();
        proctor::outputTarget(path, proctor::OutputUse::InFolder);
        proctor::TextWriter file(path);
        file.writeBytes(readWhole(entry.path()));
        change.add(file);
        ++count;
    }
    change.commit();
    return count;
}

}  // namespace

int layOutTest(const Invocation& inv, const Layout& layout, std::ostream& out, std::ostream& err) {
    const fs::path dir = inv.dir;
    try {
        std::vector<Student> students;
        if (!inv.students.empty()) {
            if (inv.split) {
                err << "proctor: --split and --students go separately: split the bank first, "
                       "then lay out one of its tests for the class\n";
                return 1;
            }
            std::string error;
            const auto roster = readRoster(inv.students, error);
            if (!roster) {
                err << "proctor: " << error << "\nproctor: nothing was written to " << dir.string()
                    << "\n";
                return 1;
            }
            students = *roster;
            if (!findWithoutCase(dir, "PARMS.TXT").empty()) {
                err << "proctor: " << dir.string()
                    << " holds a test itself; a class's directory holds one folder a student\n";
                return 1;
            }
        }
        // Where the tests go, when that is known before any work: a split
        // bank's directories are known once it is imported.
        std::vector<fs::path> targets;
        if (students.empty()) {
            targets.push_back(dir);
        } else {
            for (const Student& student : students) targets.push_back(dir / student.folder);
        }
        if (!inv.split) {
            for (const fs::path& target : targets) {
                if (const std::string refusal = refusalFor(target, inv.force); !refusal.empty()) {
                    err << "proctor: " << refusal << "\n";
                    return 1;
                }
                // A test a student is taking is refused before any work;
                // the copy takes the lock again for its writes.
                if (fs::is_directory(target)) const proctor::SessionLock probe(target.string());
            }
        }
        TempDir work;
        std::vector<StagedTest> tests;
        if (!stageTests(inv, work.path(), layout, tests, err)) {
            err << "proctor: nothing was written to " << dir.string() << "\n";
            return 1;
        }
        for (const StagedTest& test : tests) {
            const fs::path shownAs = students.empty() ? test.dir : targets.front();
            const std::vector<std::string> check = {"check", "--test", test.stage.string(),
                                                    "--shown-as", shownAs.string()};
            if (!runItembank(layout, check, err)) {
                err << "proctor: nothing was written to " << dir.string() << "\n";
                return 1;
            }
            if (const std::string why = refusalFor(test.dir, inv.force);
                !why.empty() && students.empty()) {
                err << "proctor: " << why << "\n";
                err << "proctor: nothing was written\n";
                return 1;
            }
        }
        if (students.empty()) {
            for (const StagedTest& test : tests) {
                const size_t count = copyInto(test.stage, test.dir);
                out << "Laid out a test in " << test.dir.string() << " (" << count
                    << " files). Run it with: proctor " << test.dir.string() << "\n";
            }
            return 0;
        }
        for (const fs::path& target : targets) copyInto(tests.front().stage, target);
        out << "Laid out a test for each of " << students.size() << " students in " << dir.string()
            << ":";
        for (const Student& student : students) out << " " << student.folder;
        out << "\nA student runs theirs with: proctor " << (dir / students.front().folder).string()
            << "\nRead the class's results with: proctor results " << dir.string() << "\n";
        return 0;
    } catch (const fs::filesystem_error& e) {
        err << "proctor: " << e.code().message() << ": " << e.path1().string() << "\n";
        return 1;
    } catch (const proctor::Failure& failure) {
        err << "proctor: cannot write " << dir.string() << ": " << failure.what() << "\n";
        return 1;
    } catch (const proctor::SessionInUse& e) {
        err << "proctor: " << e.what() << "; nothing was written\n";
        return 1;
    } catch (const std::runtime_error& failure) {
        // A file of the test that could not be written, or was not a file.
        err << "proctor: " << failure.what() << "\n";
        return 1;
    }
}

}  // namespace proctor_cmd
