// SPDX-License-Identifier: MIT
// Sessions per machine: what a waiting student costs through proctor serve
// (the server's share and the package's) beside the package on a bare pty,
// and the time from a key to the next screen, with 1, 100 and 500 students
// (PROCTOR_SERVE_BENCH_SIZES="1 100 500" to change them).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
// Boost 1.74's Asio uses std::exchange without including <utility>.
// clang-format off
#include <utility>
// clang-format on
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

const std::string kBin = PROCTOR_BIN;

// Returns what the command wrote to standard output. Its exit status is dropped, so a caller sees
// only the text.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
    return out;
}

// A class of `n` and its passwords.
std::map<std::string, std::string> makeClass(const fs::path& root, int n) {
    // Each size starts from an empty folder, since main uses the same root for all of them.
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream roster(root / "roster.txt");
    for (int i = 0; i < n; ++i) roster << "s" << 1000 + i << "\n";
    // The roster must be flushed to disk before the command below reads it from another process.
    roster.close();
    // The roster is named relative to the root, hence the cd; the later steps expect the class at
    // root/class.
    run("cd " + root.string() + " && " + kBin +
        "/proctor new class --students roster.txt >/dev/null 2>&1");
    std::istringstream sheet(run(kBin + "/proctor serve passwords " + (root / "class").string()));
    std::map<std::string, std::string> passwords;
    std::string line;
    while (std::getline(sheet, line)) {
        // A sheet line is a name, a tab and a password; the map keeps them by name, so both runs
        // take the students in the same order.
        const size_t tab = line.find('\t');
        passwords[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return passwords;
}

// Proportional set size (kB) and processor ticks of a process.
long pssOf(pid_t pid) {
    // A proportional size divides each shared page among the processes that map it, so adding up
    // many copies of one program does not count its code many times over. A process that cannot be
    // read counts as 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> value;
            return value;
        }
        std::getline(in, key);
    }
    return 0;
}

long ticksOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program name stands in parentheses and may itself hold spaces or a parenthesis, so
    // fields are counted from the last one. Skipping two characters lands on field 3, the state.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // The numbering follows the proc stat layout from field 3: 14 is user time and 15 is system
    // time, both in clock ticks.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// Finds direct children only, by reading the parent's id from each numbered folder of /proc;
// grandchildren are not followed.
std::vector<pid_t> childrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t close = text.rfind(')');
        // A process may end between the listing and the read, which leaves no text to parse.
        if (close == std::string::npos) continue;
        std::istringstream fields(text.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        fields >> state >> ppid;
        if (ppid == parent) children.push_back(std::stoi(name));
    }
    return children;
}

struct Figures {
    double kibPerStudent = 0;
    double cpuPercentPerStudent = 0;
    double keyToScreenMs = 0;
};

// Takes a copy to sort. With an even count it gives the upper of the two middle values: of 20
// times, the eleventh smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Reads `fd` until it has been quiet for `quietMs`.
void drain(int fd, int quietMs) {
    char chunk[65536];
    pollfd p{fd, POLLIN, 0};
    // A poll that times out means quiet; a failed or empty read, as when the other end is gone,
    // also stops the loop.
    while (poll(&p, 1, quietMs) > 0 && read(fd, chunk, sizeof chunk) > 0) {
    }
}

// Idle cost of `pids` over two seconds, per student.
void idleCost(const std::vector<pid_t>& pids, int students, Figures& f) {
    long pss = 0, before = 0, after = 0;
    for (pid_t pid : pids) {
        pss += pssOf(pid);
        before += ticksOf(pid);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    for (pid_t pid : pids) after += ticksOf(pid);
    // Divided by students rather than by processes, because the list for the served run also holds
    // the server itself.
    f.kibPerStudent = static_cast<double>(pss) / students;
    // Ticks over the clock rate give processor seconds, and the 2 is the sleep above, so the two
    // must change together. At 100 ticks a second, 4 ticks among 10 students is 0.2 percent each.
    f.cpuPercentPerStudent = 100.0 * static_cast<double>(after - before) /
                             static_cast<double>(sysconf(_SC_CLK_TCK)) / 2 / students;
}

// Starts one package per student directly on a pseudo-terminal, with no server or password, as the
// baseline for served. It needs at least one student, since the first terminal is the one timed.
Figures barePty(const fs::path& classDir, const std::map<std::string, std::string>& students) {
    std::vector<pid_t> pids;
    std::vector<int> masters;
    for (const auto& [name, password] : students) {
        winsize size{25, 80, 0, 0};
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            const std::string dir = (classDir / name).string();
            setenv("TERM", "xterm-256color", 1);
            setenv("PROCTOR_SOUND", "off", 1);
            execl((kBin + "/proctor").c_str(), "proctor", dir.c_str(), nullptr);
            // Reached only if the exec fails; _exit leaves without flushing the output buffers
            // copied from the parent.
            _exit(127);
        }
        pids.push_back(pid);
        masters.push_back(master);
    }
    std::this_thread::sleep_for(std::chrono::seconds(4));  // past the splash screens
    for (int fd : masters) drain(fd, 1);
    Figures f;
    idleCost(pids, static_cast<int>(pids.size()), f);
    // Output from the idle spell must go first, or the poll below would take it for the answer to
    // a key.
    for (int fd : masters) drain(fd, 1);
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        // Down and Up alternate, starting with Down, so the moves cancel in pairs. Each is a
        // three-byte sequence.
        [[maybe_unused]] ssize_t n = write(masters[0], i % 2 ? "\x1b[A" : "\x1b[B", 3);
        pollfd p{masters[0], POLLIN, 0};
        // The time runs to the first output after the key, not to the end of the screen; with no
        // answer it is recorded as about 2000 ms.
        poll(&p, 1, 2000);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        drain(masters[0], 50);
    }
    f.keyToScreenMs = median(times);
    for (size_t i = 0; i < pids.size(); ++i) {
        // forkpty makes the child the leader of its own process group, so the negative id also
        // reaches whatever it started in that group.
        kill(-pids[i], SIGHUP);
        close(masters[i]);
        int status = 0;
        waitpid(pids[i], &status, 0);
    }
    return f;
}

// Measures the same class through the server: start it, sign everyone in, open a terminal socket
// each, then take the idle cost and the key times as barePty does.
Figures served(const fs::path& root, const std::map<std::string, std::string>& students) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t server = fork();
    if (server == 0) {
        // The server's standard output becomes the pipe, from which the parent learns the address.
        dup2(out[1], 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        const std::string classDir = (root / "class").string();
        // Port 0 lets the system pick a free port, so the real number has to be read back from the
        // server's first line.
        std::vector<const char*> argv = {"proctor-serve", classDir.c_str(), "--listen",
                                         "127.0.0.1:0",   "--max-sessions", "1000"};
        if (geteuid() == 0) argv.push_back("--allow-root");
        argv.push_back(nullptr);
        execv((kBin + "/proctor-serve").c_str(), const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    // With the parent's copy of the write end closed, the read below ends if the server exits
    // without printing a line.
    close(out[1]);
    std::string first;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') first += c;
    // The number follows the last colon: a line ending in ":40123" gives 40123.
    const unsigned short port =
        static_cast<unsigned short>(std::stoi(first.substr(first.rfind(':') + 1)));
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    const std::string host = "127.0.0.1:" + std::to_string(port);

    // Signed in a few at a time, as a class arriving.
    std::vector<std::pair<std::string, std::string>> list(students.begin(), students.end());
    // Sized beforehand so that each worker writes only its own slots and no lock is needed.
    std::vector<std::string> cookies(list.size());
    std::vector<std::thread> workers;
    for (size_t t = 0; t < 8; ++t) {
        workers.emplace_back([&, t] {
            asio::io_context context;
            // Worker t takes students t, t + 8, t + 16 and so on, so the eight never share one.
            for (size_t i = t; i < list.size(); i += 8) {
                beast::tcp_stream stream(context);
                stream.connect(endpoint);
                http::request<http::string_body> req(http::verb::post, "/login", 11);
                req.set(http::field::host, host);
                req.set(http::field::content_type, "application/json");
                req.body() =
                    nlohmann::json{{"name", list[i].first}, {"password", list[i].second}}.dump();
                req.prepare_payload();
                http::write(stream, req);
                beast::flat_buffer buffer;
                http::response<http::string_body> res;
                http::read(stream, buffer, res);
                const std::string cookie(res[http::field::set_cookie]);
                // Keeps the name and value before the first semicolon; the attributes after it do
                // not belong in a request's Cookie header.
                cookies[i] = cookie.substr(0, cookie.find(';'));
            }
        });
    }
    for (std::thread& w : workers) w.join();

    asio::io_context context;
    std::vector<std::unique_ptr<websocket::stream<beast::tcp_stream>>> sockets;
    std::vector<std::unique_ptr<beast::flat_buffer>> buffers;
    for (const std::string& cookie : cookies) {
        auto ws = std::make_unique<websocket::stream<beast::tcp_stream>>(context);
        beast::get_lowest_layer(*ws).connect(endpoint);
        ws->set_option(
            websocket::stream_base::decorator([cookie, host](websocket::request_type& r) {
                r.set(http::field::cookie, cookie);
                r.set(http::field::origin, "http://" + host);
            }));
        ws->handshake(host, "/terminal");
        sockets.push_back(std::move(ws));
        // Held by pointer so that a buffer keeps its address, whatever the vector does as it
        // grows.
        buffers.push_back(std::make_unique<beast::flat_buffer>());
    }
    // Every socket read away as the page would; the first one's arrivals timed.
    Clock::time_point lastArrival{};
    // Each completed read starts the next one, and an error ends that socket's chain. The handlers
    // run only inside context.run_for on this thread, so lastArrival needs no lock.
    std::function<void(size_t)> readOn = [&](size_t i) {
        sockets[i]->async_read(*buffers[i], [&, i](beast::error_code ec, size_t) {
            if (ec) return;
            if (i == 0) lastArrival = Clock::now();
            buffers[i]->clear();
            readOn(i);
        });
    };
    for (size_t i = 0; i < sockets.size(); ++i) readOn(i);
    context.run_for(std::chrono::seconds(4));  // past the splash screens

    std::vector<pid_t> pids = {server};
    for (pid_t child : childrenOf(server)) pids.push_back(child);
    Figures f;
    // idleCost sleeps, so it gets its own thread while this one goes on reading the sockets. The
    // figures must not be touched here until the join.
    std::thread idle([&] { idleCost(pids, static_cast<int>(students.size()), f); });
    // Slightly longer than the two seconds idleCost sleeps, so the sockets are still being read
    // when it takes its second count.
    context.run_for(std::chrono::milliseconds(2100));
    idle.join();
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        // The zero time stands for "nothing yet", and the wait below ends when a handler replaces
        // it.
        lastArrival = {};
        sockets[0]->text(true);
        sockets[0]->write(asio::buffer(std::string(i % 2 ? "\x1b[A" : "\x1b[B")));
        // The handler stamps the arrival itself, so these one-millisecond turns do not round the
        // result.
        while (lastArrival == Clock::time_point{} && Clock::now() - start < std::chrono::seconds(2))
            context.run_for(std::chrono::milliseconds(1));
        times.push_back(std::chrono::duration<double, std::milli>(lastArrival - start).count());
        // Lets the rest of the screen arrive, so that it is not taken for the answer to the next
        // key.
        context.run_for(std::chrono::milliseconds(50));
    }
    f.keyToScreenMs = median(times);
    kill(server, SIGTERM);
    // Keeps the sockets served while the server shuts down, before the wait that reaps it.
    context.run_for(std::chrono::seconds(1));
    int status = 0;
    waitpid(server, &status, 0);
    return f;
}

}  // namespace

int main() {
    // A write to a terminal or socket whose other end has gone then returns an error instead of
    // ending the benchmark.
    signal(SIGPIPE, SIG_IGN);
    const char* sizes = std::getenv("PROCTOR_SERVE_BENCH_SIZES");
    std::istringstream list(sizes ? sizes : "1 100 500");
    const fs::path root =
        fs::temp_directory_path() / ("proctor-serve-bench-" + std::to_string(getpid()));
    std::printf("%-40s %14s %16s %14s\n", "sessions", "memory/student", "CPU/idle student",
                "key to screen");
    int n = 0;
    // Sizes run in the order given, and the list ends at the first word that is not a number.
    while (list >> n) {
        const auto students = makeClass(root, n);
        const Figures bare = barePty(root / "class", students);
        const Figures web = served(root, students);
        const auto row = [&](const std::string& what, const Figures& f) {
            std::printf("%-40s %10.0f KiB %15.3f%% %11.2f ms\n", what.c_str(), f.kibPerStudent,
                        f.cpuPercentPerStudent, f.keyToScreenMs);
        };
        row("bare pty, " + std::to_string(n) + " students", bare);
        row("proctor serve, " + std::to_string(n) + " students", web);
    }
    fs::remove_all(root);
    return 0;
}
