// SPDX-License-Identifier: MIT
// Lays out what the programs run at a start together, so that a start
// faults in a few pages of code instead of pages spread over the whole text.
// scripts/start-order drives it:
//
//   start_order record OUT [--keys K1 K2 ...] -- PROGRAM ARGS...
//       runs PROGRAM (and every program it hands off to) one branch at a
//       time under ptrace, and appends to OUT, for each start, the offsets
//       into its file of the code it ran. With --keys it runs on a 25 x 80
//       pseudo-terminal and types each key once the program waits for one.
//   start_order layout MAPDIR BINDIR OUTDIR RECORD...
//       for each program recorded, writes OUTDIR/<PROGRAM>.ld: a linker
//       script fragment that puts the input sections holding that code
//       first, the most often run first, then the constants and zeroed data
//       that code names, found in the program's link map MAPDIR/<PROGRAM>.map
//       and its disassembly (BINDIR/<PROGRAM>, by objdump).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// The program file a process runs and where its image lies.
struct Image {
    std::string path;
    unsigned long start = 0, end = 0;
};

Image imageOf(pid_t pid) {
    Image image;
    char link[4096];
    const std::string proc = "/proc/" + std::to_string(pid);
    const ssize_t n = readlink((proc + "/exe").c_str(), link, sizeof link - 1);
    if (n <= 0) return image;
    image.path.assign(link, static_cast<size_t>(n));
    std::ifstream maps(proc + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.size() < image.path.size() ||
            line.compare(line.size() - image.path.size(), std::string::npos, image.path) != 0)
            continue;
        unsigned long low = 0, high = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &low, &high) != 2) continue;
        if (!image.start) image.start = low;
        image.end = high;
    }
    return image;
}

// Whether the process sleeps waiting for a key: a read of the terminal, or a
// poll that watches it (a pause polls only the signal descriptor).
bool waitsForInput(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream in(proc + "/syscall");
    long number = -1;
    unsigned long first = 0, second = 0;
    in >> number >> std::hex >> first >> second;
    if (number == 0) return first == 0;              // read
    if (number != 7 && number != 271) return false;  // poll, ppoll
    std::vector<pollfd> watched(std::min(second, 16UL));
    const int memory = open((proc + "/mem").c_str(), O_RDONLY);
    const size_t bytes = watched.size() * sizeof(pollfd);
    const bool read =
        memory >= 0 && pread(memory, watched.data(), bytes, static_cast<off_t>(first)) ==
                           static_cast<ssize_t>(bytes);
    if (memory >= 0) close(memory);
    return read && std::any_of(watched.begin(), watched.end(),
                               [](const pollfd& p) { return p.fd == 0 && (p.events & POLLIN); });
}

void drain(int master) {
    char buffer[65536];
    while (master >= 0) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0 || read(master, buffer, sizeof buffer) <= 0) return;
    }
}

struct Start {
    std::string path;
    std::unordered_set<unsigned long> offsets;
};

int record(const std::string& out, const std::vector<std::string>& keys, char** argv) {
    const bool onPty = !keys.empty();
    sigset_t childSignal;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, nullptr);
    int master = -1;
    winsize size{25, 80, 0, 0};
    const pid_t pid = onPty ? forkpty(&master, nullptr, nullptr, &size) : fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        sigprocmask(SIG_UNBLOCK, &childSignal, nullptr);
        if (!onPty) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
        }
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    std::vector<Start> starts;
    Image image = imageOf(pid);
    starts.push_back({image.path, {}});
    size_t nextKey = 0;
    auto lastKey = std::chrono::steady_clock::now();
    const auto type = [&] {
        const std::string& key = keys[nextKey++];
        if (write(master, key.data(), key.size()) < 0) kill(pid, SIGKILL);
        lastKey = std::chrono::steady_clock::now();
    };
    // A screen with a clock, a branch at a time, may never catch up with its
    // ticks to wait for a key: the next key is typed anyway after a while (it
    // waits in the terminal as any key typed early does; a lone Esc still
    // stands alone, the next key coming long after).
    const auto overdue = [&] {
        return std::chrono::steady_clock::now() - lastKey > std::chrono::seconds(60);
    };
    int signal = 0;
    const timespec patience{0, 300 * 1000 * 1000};
    for (unsigned long steps = 0;; ++steps) {
        if (onPty && steps % 4096 == 0 && overdue()) {
            if (nextKey == keys.size()) break;  // done, though it never waits
            type();
        }
        if (ptrace(PTRACE_SINGLEBLOCK, pid, nullptr, signal) != 0) break;
        signal = 0;
        pid_t stopped = 0;
        while ((stopped = waitpid(pid, &status, WNOHANG)) == 0) {
            if (sigtimedwait(&childSignal, nullptr, &patience) >= 0) continue;
            // Asleep: on a terminal, the next key once it waits for one;
            // when the keys are done, the run is.
            drain(master);
            if (!onPty || !waitsForInput(pid)) continue;
            if (nextKey == keys.size()) {
                kill(pid, SIGKILL);
                continue;
            }
            type();
        }
        if (stopped != pid || WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
            image = imageOf(pid);
            starts.push_back({image.path, {}});
            continue;
        }
        if (WSTOPSIG(status) != SIGTRAP) {
            signal = WSTOPSIG(status);
            continue;
        }
        errno = 0;
        const auto rip = static_cast<unsigned long>(
            ptrace(PTRACE_PEEKUSER, pid, offsetof(user_regs_struct, rip), nullptr));
        if (rip >= image.start && rip < image.end) starts.back().offsets.insert(rip - image.start);
    }
    std::ofstream file(out, std::ios::app);
    file << (onPty ? "terminal" : "headless") << "\n";
    for (const Start& s : starts) {
        if (s.offsets.empty()) continue;
        file << "start " << s.path << "\n";
        std::set<unsigned long> sorted(s.offsets.begin(), s.offsets.end());
        for (unsigned long o : sorted) file << std::hex << o << std::dec << "\n";
    }
    std::cerr << "start_order: " << starts.size() << " starts recorded from " << argv[0] << "\n";
    return file ? 0 : 1;
}

// One input section the link placed.
struct Input {
    unsigned long address = 0, size = 0;
    std::string section, file;
};

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool isHex(const std::string& w) {
    return w.rfind("0x", 0) == 0;
}

// The input sections of GNU ld's map: " NAME ADDRESS SIZE FILE", or the
// name alone on a line when it is long and the rest on the next.
std::vector<Input> readMap(const std::string& path) {
    std::ifstream in(path);
    std::vector<Input> all;
    bool inMemoryMap = false;
    std::string pending;
    for (std::string line; std::getline(in, line);) {
        if (!inMemoryMap) {
            inMemoryMap = line.rfind("Linker script and memory map", 0) == 0;
            continue;
        }
        const std::vector<std::string> w = wordsOf(line);
        if (line.size() > 1 && line[0] == ' ' && line[1] != ' ') {
            pending.clear();
            if (w.size() == 1) {
                pending = w[0];
            } else if (w.size() >= 4 && isHex(w[1]) && isHex(w[2])) {
                all.push_back(
                    {std::stoul(w[1], nullptr, 16), std::stoul(w[2], nullptr, 16), w[0], w[3]});
            }
            continue;
        }
        if (!pending.empty() && w.size() >= 3 && isHex(w[0]) && isHex(w[1]))
            all.push_back(
                {std::stoul(w[0], nullptr, 16), std::stoul(w[1], nullptr, 16), pending, w[2]});
        pending.clear();
    }
    std::erase_if(all, [](const Input& i) { return i.address == 0 || i.size == 0; });
    std::sort(all.begin(), all.end(),
              [](const Input& a, const Input& b) { return a.address < b.address; });
    return all;
}

// The file part of a pattern: an archive's member, or an object file.
std::string filePatternOf(const std::string& file) {
    const size_t paren = file.find('(');
    if (paren != std::string::npos && file.back() == ')') {
        const std::string archive = file.substr(0, paren);
        const std::string member = file.substr(paren + 1, file.size() - paren - 2);
        return "*" + archive.substr(archive.rfind('/') + 1) + ":" + member;
    }
    return "*" + file.substr(file.rfind('/') + 1);
}

// The pattern that names one input section: a C++ function's own section by
// its name (the copies of an inline function are one), any other by its
// archive member or object file too (glibc's objects all call theirs .text).
std::string patternOf(const Input& input) {
    if (input.section.find("_Z") != std::string::npos) return "*(" + input.section + ")";
    return filePatternOf(input.file) + "(" + input.section + ")";
}

// Which backend's runs ran a piece of code: what a start on a terminal runs
// and what one headless runs are laid out apart, after what both run.
enum Runs : unsigned { kHeadless = 1, kTerminal = 2, kBoth = 3 };

struct Hot {
    int records = 0;  // how many recorded runs ran it (or code that names it)
    int starts = 0;   // how many recorded starts
    unsigned runs = 0;
    unsigned long address = 0, size = 0;
};

// The input section that holds an address, or null.
const Input* sectionAt(const std::vector<Input>& map, unsigned long address) {
    auto s = std::upper_bound(map.begin(), map.end(), address,
                              [](unsigned long v, const Input& i) { return v < i.address; });
    if (s == map.begin()) return nullptr;
    --s;
    return address < s->address + s->size ? &*s : nullptr;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

void count(std::map<std::string, Hot>& all, const std::string& pattern, const Input& input,
           const Hot& by) {
    Hot& h = all[pattern];
    h.records = std::max(h.records, by.records);
    h.starts = std::max(h.starts, by.starts);
    h.runs |= by.runs;
    h.address = input.address;
    h.size = input.size;
}

// The constants and zeroed data that the code ran names (its operands
// relative to the instruction pointer, as objdump shows them), each as
// often as the most often run code that names it.
void addDataNamed(const std::string& binary, const std::vector<Input>& map,
                  const std::map<unsigned long, const Hot*>& ran,
                  std::map<std::string, Hot>& constants, std::map<std::string, Hot>& zeroed) {
    const std::string command = "objdump -d --no-show-raw-insn -w '" + binary + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        const std::string line = buffer;
        const size_t mark = line.find("# ");
        if (mark == std::string::npos || line.find(" <", mark) == std::string::npos) continue;
        const unsigned long at = std::strtoul(line.c_str(), nullptr, 16);
        auto code = ran.upper_bound(at);
        if (code == ran.begin()) continue;
        --code;
        if (at >= code->first + code->second->size) continue;
        const Input* data = sectionAt(map, std::strtoul(line.c_str() + mark + 2, nullptr, 16));
        if (!data) continue;
        if (startsWith(data->section, ".rodata"))
            count(constants, patternOf(*data), *data, *code->second);
        if (startsWith(data->section, ".bss"))
            count(zeroed, patternOf(*data), *data, *code->second);
    }
    pclose(pipe);
}

// The constants and zeroed data of the files whose code ran (reached through
// pointers as well as named): glibc's objects hold one function or a few.
void addDataOfFiles(const std::vector<Input>& map, const std::map<unsigned long, const Hot*>& ran,
                    std::map<std::string, Hot>& constants, std::map<std::string, Hot>& zeroed) {
    std::map<std::string, Hot> files;
    for (const auto& [address, h] : ran) {
        const Input* code = sectionAt(map, address);
        if (code) count(files, code->file, *code, *h);
    }
    for (const Input& data : map) {
        auto file = files.find(data.file);
        if (file == files.end()) continue;
        const std::string pattern = filePatternOf(data.file) + "(" + data.section + ")";
        if (startsWith(data.section, ".rodata")) count(constants, pattern, data, file->second);
        if (startsWith(data.section, ".bss")) count(zeroed, pattern, data, file->second);
    }
}

// What both backends run, then what a headless start runs, then what one on
// a terminal runs; in each what more of the recorded runs ran first (the
// figures' chains before what only the whole sample runs), then what more
// starts ran, then in link order.
std::vector<std::pair<std::string, Hot>> ordered(const std::map<std::string, Hot>& all) {
    std::vector<std::pair<std::string, Hot>> order(all.begin(), all.end());
    const auto rank = [](unsigned runs) { return runs == kBoth ? 0 : runs == kHeadless ? 1 : 2; };
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        if (rank(a.second.runs) != rank(b.second.runs))
            return rank(a.second.runs) < rank(b.second.runs);
        if (a.second.records != b.second.records) return a.second.records > b.second.records;
        if (a.second.starts != b.second.starts) return a.second.starts > b.second.starts;
        return a.second.address < b.second.address;
    });
    return order;
}

unsigned long kibibytes(const std::map<std::string, Hot>& all) {
    unsigned long bytes = 0;
    for (const auto& [pattern, h] : all) bytes += h.size;
    return (bytes + 1023) / 1024;
}

// One output section of the patterns, the most often run first, or last
// where what follows it is the more often read.
void writeSection(std::ostream& out, const char* name, const std::map<std::string, Hot>& all,
                  const char* where, bool mostRunLast = false) {
    auto order = ordered(all);
    if (mostRunLast) std::reverse(order.begin(), order.end());
    out << "SECTIONS {\n  " << name << " : {\n";
    for (const auto& [pattern, h] : order) out << "    " << pattern << "\n";
    out << "  }\n} INSERT " << where << ";\n";
}

// The terminal's code that other programs ran on a terminal, where a program
// links it and ran it only headless: its start on a terminal runs the same
// console code (after its own, as the least run).
void borrowTerminalCode(const std::map<std::string, std::vector<Input>>& maps,
                        std::map<std::string, std::map<std::string, Hot>>& code) {
    std::set<std::string> ranOnTerminal;
    for (const auto& [program, sections] : code)
        for (const auto& [pattern, h] : sections)
            if (h.runs & kTerminal) ranOnTerminal.insert(pattern);
    for (auto& [program, sections] : code) {
        for (const Input& input : maps.at(program)) {
            if (!startsWith(input.section, ".text")) continue;
            const std::string pattern = patternOf(input);
            if (!ranOnTerminal.count(pattern)) continue;
            Hot& h = sections[pattern];
            if (h.runs & kTerminal) continue;
            h.runs |= kTerminal;
            h.address = input.address;
            h.size = input.size;
        }
    }
}

int layout(const std::string& mapDir, const std::string& binDir, const std::string& outDir,
           const std::vector<std::string>& records) {
    std::map<std::string, std::vector<Input>> maps;
    std::map<std::string, std::map<std::string, Hot>> code;  // program -> pattern
    std::map<std::string, int> startsOf;
    for (const std::string& record : records) {
        std::ifstream in(record);
        std::string program;
        std::set<std::string> seen, inRecord;
        const std::vector<Input>* map = nullptr;
        Runs runs = kHeadless;
        for (std::string line; std::getline(in, line);) {
            if (line == "terminal" || line == "headless") {
                runs = line == "terminal" ? kTerminal : kHeadless;
                continue;
            }
            if (startsWith(line, "start ")) {
                program = line.substr(line.rfind('/') + 1);
                auto it = maps.find(program);
                if (it == maps.end())
                    it = maps.emplace(program, readMap(mapDir + "/" + program + ".map")).first;
                map = &it->second;
                if (map->empty()) std::cerr << "start_order: no map for " << program << "\n";
                seen.clear();
                ++startsOf[program];
                continue;
            }
            if (!map) continue;
            const Input* s = sectionAt(*map, std::stoul(line, nullptr, 16));
            if (!s || !startsWith(s->section, ".text")) continue;
            if (!seen.insert(patternOf(*s)).second) continue;
            Hot& h = code[program][patternOf(*s)];
            if (inRecord.insert(program + " " + patternOf(*s)).second) ++h.records;
            ++h.starts;
            h.runs |= runs;
            h.address = s->address;
            h.size = s->size;
        }
    }
    borrowTerminalCode(maps, code);
    for (const auto& [program, sections] : code) {
        std::map<unsigned long, const Hot*> ran;
        for (const auto& [pattern, h] : sections) ran[h.address] = &h;
        std::map<std::string, Hot> constants, zeroed;
        addDataNamed(binDir + "/" + program, maps[program], ran, constants, zeroed);
        addDataOfFiles(maps[program], ran, constants, zeroed);
        std::ofstream out(outDir + "/" + program + ".ld");
        const int starts = startsOf[program];
        out << "/* SPDX-License-Identifier: MIT */\n"
            << "/* What " << program << " runs from its start to its hand-off comes first, the\n"
            << "   most often run first; then the constants and zeroed data that code names.\n"
            << "   Made by scripts/start-order from " << starts << " recorded start"
            << (starts == 1 ? "" : "s") << ": " << kibibytes(sections) << " KiB of code,\n   "
            << kibibytes(constants) << " KiB of constants, " << kibibytes(zeroed)
            << " KiB of zeroed data. */\n";
        writeSection(out, ".text.start", sections, "BEFORE .text");
        // Against the unwinding tables, which every hand-off reads.
        writeSection(out, ".rodata.start", constants, "AFTER .rodata", true);
        // Beside the last page of the data, which the kernel zeroes from
        // there anyway.
        writeSection(out, ".bss.start", zeroed, "BEFORE .bss");
        std::cerr << "start_order: " << program << ": " << kibibytes(sections) << " KiB of code, "
                  << kibibytes(constants) << " KiB of constants, " << kibibytes(zeroed)
                  << " KiB of zeroed data\n";
        if (!out) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "record" && argc > 4) {
        std::vector<std::string> keys;
        int i = 3;
        if (std::string(argv[i]) == "--keys")
            for (++i; i < argc && std::string(argv[i]) != "--"; ++i) keys.push_back(argv[i]);
        if (i < argc - 1 && std::string(argv[i]) == "--")
            return record(argv[2], keys, argv + i + 1);
    }
    if (mode == "layout" && argc > 5)
        return layout(argv[2], argv[3], argv[4], std::vector<std::string>(argv + 5, argv + argc));
    std::cerr << "usage: start_order record OUT [--keys KEY...] -- PROGRAM ARGS...\n"
                 "       start_order layout MAPDIR BINDIR OUTDIR RECORD...\n";
    return 2;
}
