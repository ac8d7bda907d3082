// SPDX-License-Identifier: MIT
#include "console/terminal/tone_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace proctor {

namespace {

// Both ends are built together, so the record goes as it lies in memory.
struct ToneRequest {
    enum class Kind : int32_t { Tone, Beep };
    Kind kind = Kind::Tone;
    int32_t hz = 0;
    int32_t ticks = 0;
    double end = 0;  // monotonic seconds, the same clock in both processes
};

constexpr char kReady = '1';
constexpr char kNoDevice = '0';
// An ALSA server can be slow to answer; a helper that says nothing by then
// is given up, and the next speaker is tried.
constexpr int kReadyTimeoutMs = 1000;

bool readWhole(int fd, void* data, size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

class ToneHelperSpeaker : public Speaker {
  public:
    explicit ToneHelperSpeaker(int socket) : socket_(socket) {}
    ~ToneHelperSpeaker() override { close(); }
    void tone(int hz, int ticks, double end) override {
        send({ToneRequest::Kind::Tone, hz, ticks, end});
    }
    void beep(double end) override { send({ToneRequest::Kind::Beep, 0, 0, end}); }
    // The helper sees the end of its input and lets go of the device.
    void close() override {
        if (socket_ >= 0) ::close(socket_);
        socket_ = -1;
    }

  private:
    void send(const ToneRequest& request) {
        if (socket_ < 0) return;
        // A helper that has gone means silence, never a SIGPIPE.
        const ssize_t n = ::send(socket_, &request, sizeof request, MSG_NOSIGNAL);
        if (n != static_cast<ssize_t>(sizeof request)) close();
    }
    int socket_;
};

// Whether the helper answered that it can play, within the timeout.
bool helperReady(int socket) {
    pollfd p{socket, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&p, 1, kReadyTimeoutMs);
    } while (ready < 0 && errno == EINTR);
    char answer = kNoDevice;
    return ready > 0 && read(socket, &answer, 1) == 1 && answer == kReady;
}

}  // namespace

std::unique_ptr<Speaker> openToneHelperSpeaker(const std::string& helperPath) {
    if (helperPath.empty()) return nullptr;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    const pid_t child = fork();
    if (child == 0) {
        // The helper runs as a grandchild that init adopts: the program
        // that execs after this one never waits for it, so it must not be
        // left a zombie of theirs.
        if (fork() != 0) _exit(0);
        const int null = open("/dev/null", O_RDWR);
        if (dup2(ends[1], STDIN_FILENO) < 0 || dup2(ends[1], STDOUT_FILENO) < 0 || null < 0 ||
            dup2(null, STDERR_FILENO) < 0)
            _exit(127);
        // The session's lock and the carried state stay open across the
        // programs' execs; the helper outlives them and must hold neither.
        if (close_range(3, ~0U, 0) != 0) {
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
        }
        // Nor the programs' blocked signals: it ends as any process does.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execl(helperPath.c_str(), helperPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return nullptr;
    }
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!helperReady(ends[0])) {
        ::close(ends[0]);
        return nullptr;
    }
    return std::make_unique<ToneHelperSpeaker>(ends[0]);
}

int serveTones(int in, int out, std::unique_ptr<Speaker> speaker) {
    const char answer = speaker ? kReady : kNoDevice;
    if (write(out, &answer, 1) != 1 || !speaker) return speaker ? 1 : 0;
    for (ToneRequest request; readWhole(in, &request, sizeof request);) {
        if (request.kind == ToneRequest::Kind::Beep) {
            speaker->beep(request.end);
        } else {
            speaker->tone(request.hz, request.ticks, request.end);
        }
    }
    speaker->close();
    return 0;
}

}  // namespace proctor
