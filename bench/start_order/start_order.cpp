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
//   start_order layout MAPDIR OUTDIR RECORD...
//       for each program recorded, writes OUTDIR/<PROGRAM>.ld: a linker
//       script fragment that puts the input sections holding that code
//       first, the most often run first, and the constants of the same
//       files beside the unwinding tables, found in the program's link map
//       MAPDIR/<PROGRAM>.map.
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

// Whether the process sleeps in a call that waits for input.
bool waitsForInput(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    in >> number;
    // read, poll, select, pselect6, ppoll, epoll_wait, epoll_pwait
    return number == 0 || number == 7 || number == 23 || number == 270 || number == 271 ||
           number == 232 || number == 281;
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
    int signal = 0;
    const timespec patience{0, 300 * 1000 * 1000};
    for (;;) {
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
            const std::string& key = keys[nextKey++];
            if (write(master, key.data(), key.size()) < 0) kill(pid, SIGKILL);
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

struct Hot {
    int starts = 0;  // how many recorded starts ran it
    unsigned long address = 0, size = 0;
};

int layout(const std::string& mapDir, const std::vector<std::string>& records,
           const std::string& outDir) {
    std::map<std::string, std::vector<Input>> maps;
    std::map<std::string, std::map<std::string, Hot>> hot;  // program -> pattern
    // program -> the files whose code it ran, and how many starts ran it
    std::map<std::string, std::map<std::string, Hot>> hotFiles;
    std::map<std::string, int> startsOf;
    for (const std::string& record : records) {
        std::ifstream in(record);
        std::string program;
        std::set<std::string> seen, seenFiles;
        const std::vector<Input>* map = nullptr;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("start ", 0) == 0) {
                program = line.substr(line.rfind('/') + 1);
                auto it = maps.find(program);
                if (it == maps.end())
                    it = maps.emplace(program, readMap(mapDir + "/" + program + ".map")).first;
                map = &it->second;
                if (map->empty()) std::cerr << "start_order: no map for " << program << "\n";
                seen.clear();
                seenFiles.clear();
                ++startsOf[program];
                continue;
            }
            if (!map) continue;
            const unsigned long offset = std::stoul(line, nullptr, 16);
            auto s =
                std::upper_bound(map->begin(), map->end(), offset,
                                 [](unsigned long v, const Input& i) { return v < i.address; });
            if (s == map->begin()) continue;
            --s;
            if (offset >= s->address + s->size || s->section.rfind(".text", 0) != 0) continue;
            if (seenFiles.insert(s->file).second) {
                Hot& f = hotFiles[program][filePatternOf(s->file)];
                ++f.starts;
                f.address = std::min(f.address ? f.address : s->address, s->address);
            }
            const std::string pattern = patternOf(*s);
            if (!seen.insert(pattern).second) continue;
            Hot& h = hot[program][pattern];
            ++h.starts;
            h.address = s->address;
            h.size = s->size;
        }
    }
    // The most often run first, then in the order the link gave them.
    const auto ordered = [](const std::map<std::string, Hot>& all) {
        std::vector<std::pair<std::string, Hot>> order(all.begin(), all.end());
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            if (a.second.starts != b.second.starts) return a.second.starts > b.second.starts;
            return a.second.address < b.second.address;
        });
        return order;
    };
    for (const auto& [program, sections] : hot) {
        const auto order = ordered(sections);
        unsigned long bytes = 0;
        for (const auto& [pattern, h] : order) bytes += h.size;
        std::ofstream out(outDir + "/" + program + ".ld");
        out << "/* SPDX-License-Identifier: MIT */\n"
            << "/* What " << program << " runs from its start to its hand-off, laid out\n"
            << "   first (made by scripts/start-order from " << startsOf[program]
            << " recorded starts; " << order.size() << " sections, " << bytes / 1024
            << " KiB). */\n"
            << "SECTIONS {\n  .text.start : {\n";
        for (const auto& [pattern, h] : order) out << "    " << pattern << "\n";
        out << "  }\n} INSERT BEFORE .text;\n";
        // The constants of the same files, beside the unwinding tables that
        // every hand-off reads.
        out << "SECTIONS {\n  .rodata.start : {\n";
        for (const auto& [file, h] : ordered(hotFiles[program]))
            out << "    " << file << "(.rodata .rodata.*)\n";
        out << "  }\n} INSERT AFTER .rodata;\n";
        std::cerr << "start_order: " << program << ": " << order.size() << " sections, "
                  << bytes / 1024 << " KiB\n";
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
    if (mode == "layout" && argc > 4)
        return layout(argv[2], std::vector<std::string>(argv + 4, argv + argc), argv[3]);
    std::cerr << "usage: start_order record OUT [--keys KEY...] -- PROGRAM ARGS...\n"
                 "       start_order layout MAPDIR OUTDIR RECORD...\n";
    return 2;
}
