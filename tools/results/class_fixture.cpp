// SPDX-License-Identifier: MIT
#include "tools/results/class_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/test_files.h"

namespace results::testing {

namespace {

namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// The headless run ends at the menu when the key script runs out.
constexpr int kOutOfKeys = 3;

// Builds class directories for the tests by copying the sample test for each student and letting
// the real CHOOSER program work through a script of keys in the copy. Small classes use key files
// from the fixture directory, while the class of thirty gets scripts computed from each student's
// number, so the same answers come out every time. Such a run is meant to end by running out of
// keys, with status 3; any other status, even 0, throws and stops the class from being built. Each
// class is made on first use and then shared by the whole test program.
void takeSectionsWith(const std::string& directory, const std::string& keyFile) {
    const ProcessResult run = runProcess(programPath("CHOOSER"), {}, directory,
                                         {"PROCTOR_KEYS=" + keyFile, "PROCTOR_SOUND=off"});
    if (run.status != kOutOfKeys)
        throw std::runtime_error("taking sections in " + directory + " ended with status " +
                                 std::to_string(run.status) + ": " + run.err);
}

void takeSections(const std::string& directory, const std::string& keys) {
    takeSectionsWith(directory, std::string(RESULTS_FIXTURE_DIR) + "/" + keys);
}

// The directory's name is the only place where the student's name is set, so the reports take it
// from there.
std::string newStudent(const std::string& root, const std::string& name) {
    const std::string directory = root + "/" + name;
    copyStudent(SAMPLE_DATA_DIR, directory);
    return directory;
}

ClassDirectories makeClass(bool withDee) {
    ClassDirectories dirs;
    dirs.root = proctor::testing::makeTempDir(false);
    dirs.ada = newStudent(dirs.root, "ada");
    takeSections(dirs.ada, "section1.keys");
    std::string names = readFile(dirs.ada + "/CATNAMES");
    // Only the first line's text is replaced and its line end stays. The literal is in two pieces
    // because "\x82c" would be read as one longer hex escape, the "c" being a hex digit too.
    names.replace(0, names.find("\r\n"),
                  "Fractions & D\x82"
                  "cimals <1>");
    writeFile(dirs.ada + "/CATNAMES", names);

    dirs.ben = newStudent(dirs.root, "ben");

    // Cy is copied after Ada has taken the section and her topic has been renamed, so he starts
    // with both.
    dirs.cy = dirs.root + "/cy";
    copyStudent(dirs.ada, dirs.cy);
    // Three of the ten category records: the file ends in the fourth.
    const std::string results = readFile(dirs.ada + "/SECTRES.1");
    size_t end = 0;
    // Each step moves just past the next line end, so the text kept is three whole lines with
    // their CRLFs. Ada's file must have at least that many.
    for (int line = 0; line < 3; ++line) end = results.find("\r\n", end) + 2;
    writeFile(dirs.cy + "/SECTRES.1", results.substr(0, end));

    if (withDee) {
        dirs.dee = newStudent(dirs.root, "dee");
        takeSections(dirs.dee, "two_sections.keys");
    }
    return dirs;
}

// The sample's keys; a wrong answer is the next letter.
constexpr const char* kSection1Keys = "DCBCCDCAAEABDE";
constexpr const char* kSection2Keys = "ABDAEBDADEABDC";  // 1 and 7 are wrong already

// Stays within A to E: A gives B, and E goes round to A. The result is never the right letter.
char wrong(char right) {
    return right == 'E' ? 'A' : static_cast<char>(right + 1);
}

enum class Mode { Test, Tutor };

// Student i's answers: wrong where a small hash says so, more often the
// larger i % 5 is. In Tutor mode a wrong answer is followed by the right
// one, and each item by N.
std::string answers(const char* keys, int student, int section, Mode mode = Mode::Test) {
    std::string script;
    for (int k = 0; keys[k] != '\0'; ++k) {
        // The hash depends only on the student, the item and the section, so the answers are the
        // same in each run. Student 1 at the third item of section 1 has (31 + 34 + 7) % 23 = 3.
        const unsigned hash = static_cast<unsigned>((student * 31 + k * 17 + section * 7) % 23);
        // The limit is 2, 6, 10, 14 or 18 out of 23. Student 1 has 6, so the 3 above is a miss and
        // the key B is answered with C.
        const bool miss = hash < static_cast<unsigned>(2 + 4 * (student % 5));
        // A wait comes before every fifth item and its length differs between students. It stays
        // on the item's own line, because keysOf counts lines to count items.
        if (k % 5 == 0) script += "<wait " + std::to_string(5 + student % 4 * 10) + "> ";
        const std::string right = std::string(1, keys[k]) + " <Enter>";
        if (mode == Mode::Tutor) {
            script += (miss ? std::string(1, wrong(keys[k])) + " <Enter> <Space> " : "") + right +
                      " <Space> N\n";
        } else {
            script += std::string(1, miss ? wrong(keys[k]) : keys[k]) + " <Enter>\n";
        }
    }
    return script;
}

// The first case that fits decides, so the order matters: student 17 fits both the Tutor case and
// the one that leaves early, and gets Tutor mode. Students who fit none of the three take section
// 1, and those divisible by four go on to section 2.
std::string keysOf(int student) {
    std::string script = "<Enter>\n1 <Space>\n";
    if (student % 7 == 3) {
        // Section 1 in Tutor mode.
        return "<Enter>\n2 <Space>\n" + answers(kSection1Keys, student, 1, Mode::Tutor) + "<Esc>\n";
    }
    if (student % 10 == 8) {
        // Section 1 taken, every result erased from the menu, section 1 again.
        return script + answers(kSection1Keys, student + 3, 1) + "<Esc>\n<Up> <Enter> Y\n" +
               script + answers(kSection1Keys, student, 1) + "<Esc>\n";
    }
    if (student % 6 == 5) {
        // Leaves section 1 at an item of its own and saves what it has.
        const int leaveAt = 3 + student % 8;
        // Each item is one line, so keeping leaveAt - 1 lines answers the items before the one
        // where the student stops. Student 5 leaves at item 8 with seven answers; leaveAt is at
        // most 10, below the 14 lines there are.
        const std::string all = answers(kSection1Keys, student, 1);
        size_t end = 0;
        for (int k = 1; k < leaveAt; ++k) end = all.find('\n', end) + 1;
        return script + all.substr(0, end) + "<Esc> y y\n<Esc>\n";
    }
    script += answers(kSection1Keys, student, 1);
    if (student % 4 != 0) return script + "<Esc>\n";
    return script + "<Enter>\n1 <Space>\n" + answers(kSection2Keys, student, 2) + "<Esc>\n";
}

ThirtyStudents makeThirty() {
    static const char* const kNames[] = {
        "Amara Okafor", "Ben Fischer", "Chen Wei",     "Dana Levi",     "Elif Yilmaz",
        "Farid Haddad", "Grace Kim",   "Hugo Martin",  "Ines Duarte",   "Jonas Berg",
        "Kofi Mensah",  "Lena Novak",  "Mateo Rossi",  "Nadia Petrova", "Omar Aziz",
        "Priya Nair",   "Quinn Walsh", "Rosa Jimenez", "Sami Laine",    "Tomoko Sato",
        "Uma Reddy",    "Victor Hugo", "Wen Li",       "Ximena Cruz",   "Yusuf Demir",
        "Zoe Clarke",   "Arjun Mehta", "Bianca Costa", "Carlos Ortiz"};
    ThirtyStudents made;
    made.root = proctor::testing::makeTempDir(false);
    // The key files go into a directory of their own, since anything else in the class directory
    // could be taken for a student.
    const std::string keys = proctor::testing::makeTempDir(false);
    for (int i = 0; i < 30; ++i) {
        // The list has 29 names for 30 students; the last one is named below.
        std::string name = i < 29 ? kNames[i] : "";
        if (i == 13) {
            name = "Nadia Alexandrovna Petrova-Vasilievskaya";
            while (name.size() < 200) name += " Petrova-Vasilievskaya";
            // The loop overshoots, from 40 characters in steps of 22 to 216, and this cuts the
            // name to exactly 200, which the file system still accepts as a directory name.
            name.resize(200);
        }
        const bool neverStarts = i == 29;
        if (neverStarts) name = "Dmitri Sokolov";
        const std::string directory = newStudent(made.root, name);
        made.names.push_back(name);
        // The directory exists with the sample's files but no program was run in it, so this
        // student has no results.
        if (neverStarts) continue;
        const std::string file = keys + "/" + std::to_string(i) + ".keys";
        writeFile(file, keysOf(i));
        takeSectionsWith(directory, file);
    }
    return made;
}

}  // namespace

const ThirtyStudents& classOfThirty() {
    // Built on the first call. If the building throws, the static stays uninitialised and the next
    // call tries again from the start.
    static const ThirtyStudents made = makeThirty();
    return made;
}

const ClassDirectories& smallClass() {
    static const ClassDirectories dirs = makeClass(false);
    return dirs;
}

const ClassDirectories& classWithDee() {
    static const ClassDirectories dirs = makeClass(true);
    return dirs;
}

// Copies the files of one level; copy_file throws on a subdirectory. Files already in the target
// are overwritten, and others there are left alone.
void copyStudent(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.path().filename().string().front() == '.') continue;  // the build's stamp
        fs::copy_file(entry.path(), fs::path(to) / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
}

// Throws when the variable is missing, so that a program of the same name from elsewhere is not
// run by mistake.
std::string programPath(const std::string& name) {
    const char* dir = std::getenv("PROCTOR_BIN_DIR");
    if (dir == nullptr) throw std::runtime_error("PROCTOR_BIN_DIR is not set");
    return std::string(dir) + "/" + name;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         const std::vector<std::string>& environment) {
    return proctor::testing::runChild(program, arguments, directory, {environment});
}

}  // namespace results::testing
