// SPDX-License-Identifier: MIT
#include "console/carried_state.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "console/failure.h"
#include "console/file_memo.h"
#include "console/process_id.h"

namespace proctor {

namespace {

constexpr uint32_t kMagic = 0x50524F43;  // "PROC"
constexpr uint32_t kVersion = 1;
constexpr const char* kEnvName = "PROCTOR_CONSOLE_STATE";
// No real state comes near this; a larger one is not ours.
constexpr size_t kMaxStateBytes = 64u << 20;
// The memory file holds this mark, the lengths of the state and of what
// the programs learnt of their files, then both; whatever follows is left
// from a longer state before, so the file is rewritten and never cut.
// A file without the mark holds a state alone.
constexpr uint32_t kFramedMark = 0x4D435250;  // "PRCM"
constexpr size_t kFrameBytes = 12;

// A state is a few kilobytes: one read of this much takes it whole.
constexpr size_t kFirstRead = 32u << 10;

// The memory file that brought this process its state: the state it
// hands on is written into the same file, so a chain makes one and each
// program reads it once.
struct HandedFile {
    int fd = -1;
};

HandedFile& handedFile() {
    static HandedFile file;
    return file;
}

// The parts one after the other from offset 0: in one call where the file
// takes them whole, and with no copy of them all made first.
bool writeAllAt(int fd, std::initializer_list<std::string_view> parts) {
    std::vector<iovec> left;
    for (std::string_view part : parts)
        if (!part.empty()) left.push_back({const_cast<char*>(part.data()), part.size()});
    off_t offset = 0;
    size_t first = 0;
    while (first < left.size()) {
        const ssize_t n =
            pwritev(fd, left.data() + first, static_cast<int>(left.size() - first), offset);
        if (n <= 0) return false;
        offset += n;
        // Past the parts written whole, into the one written in part.
        for (size_t done = static_cast<size_t>(n); done > 0;) {
            iovec& part = left[first];
            const size_t taken = std::min(done, part.iov_len);
            part.iov_base = static_cast<char*>(part.iov_base) + taken;
            part.iov_len -= taken;
            done -= taken;
            if (part.iov_len == 0) ++first;
        }
    }
    return true;
}

// The bytes of the state file `fd`, or nothing when it is no file of sane
// size: a pipe or a terminal cannot be read at an offset, and a device
// that fills every read is no file.
std::optional<std::string> readStateFile(int fd) {
    std::string bytes(kFirstRead, '\0');
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < bytes.size()) {
        bytes.resize(static_cast<size_t>(n));
        return bytes;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > kMaxStateBytes)
        return std::nullopt;
    bytes.resize(static_cast<size_t>(info.st_size));
    if (pread(fd, bytes.data(), bytes.size(), 0) != info.st_size) return std::nullopt;
    return bytes;
}

}  // namespace

void StateWriter::byte(uint8_t value) {
    bytes_ += static_cast<char>(value);
}

void StateWriter::u32(uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void StateWriter::i64(int64_t value) {
    const auto u = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((u >> (8 * i)) & 0xFF);
}

void StateWriter::f64(double value) {
    int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    i64(bits);
}

void StateWriter::str(std::string_view text) {
    u32(static_cast<uint32_t>(text.size()));
    bytes_.append(text);
}

bool StateReader::take(void* out, size_t n) {
    if (failed_ || bytes_.size() - pos_ < n) {
        failed_ = true;
        std::memset(out, 0, n);
        return false;
    }
    std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
}

uint32_t StateReader::u32() {
    unsigned char b[4];
    if (!take(b, 4)) return 0;
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

int64_t StateReader::i64() {
    unsigned char b[8];
    if (!take(b, 8)) return 0;
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
    return static_cast<int64_t>(u);
}

double StateReader::f64() {
    const int64_t bits = i64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string StateReader::str() {
    return std::string(strView());
}

std::string_view StateReader::strView() {
    const uint32_t n = u32();
    if (failed_ || bytes_.size() - pos_ < n) {
        failed_ = true;
        return {};
    }
    const std::string_view text = bytes_.substr(pos_, n);
    pos_ += n;
    return text;
}

std::string encodeCarriedState(const CarriedState& state, int64_t pid) {
    const Screen& s = state.screen;
    // The cells are written straight in, into room reserved for the whole.
    const size_t cellBytes = s.cells().size() * 2;
    size_t size = 4 + 4 + 8 + 3 * 4 + 4 + cellBytes + 4 + state.backendState.size();
    for (const std::string& key : state.functionKeys) size += 4 + key.size();
    StateWriter w;
    w.reserve(size);
    w.u32(kMagic);
    w.u32(kVersion);
    w.i64(pid);
    w.u32(static_cast<uint32_t>(s.cursorRow()));
    w.u32(static_cast<uint32_t>(s.cursorColumn()));
    w.u32(s.cursorVisible() ? 1 : 0);
    w.u32(static_cast<uint32_t>(cellBytes));
    for (const Cell& c : s.cells()) {
        w.byte(c.ch);
        w.byte(c.colour);
    }
    for (const std::string& key : state.functionKeys) w.str(key);
    w.str(state.backendState);
    return w.bytes();
}

bool isCarriedStateOf(std::string_view bytes, int64_t pid) {
    StateReader r(bytes);
    return r.u32() == kMagic && r.u32() == kVersion && r.i64() == pid && !r.failed();
}

namespace {

// Decodes into `out` in place (left empty when the bytes do not hold): the
// state holds a whole screen, and each copy of it is stack that a program
// keeps touched while it waits.
void decodeCarriedStateInto(std::string_view bytes, int64_t pid, std::optional<CarriedState>& out) {
    out.reset();
    StateReader r(bytes);
    if (r.u32() != kMagic || r.u32() != kVersion || r.i64() != pid) return;
    CarriedState& state = out.emplace();
    const uint32_t row = r.u32();
    const uint32_t column = r.u32();
    const uint32_t visible = r.u32();
    const std::string_view cells = r.strView();
    for (std::string& key : state.functionKeys) key = r.str();
    state.backendState = r.str();
    if (r.failed() || !r.atEnd() || cells.size() != state.screen.cells().size() * 2) {
        out.reset();
        return;
    }
    if (row < 1 || row > Screen::kRows || column < 1 || column > Screen::kColumns || visible > 1) {
        out.reset();
        return;
    }
    for (size_t i = 0; i < state.screen.cells().size(); ++i) {
        const auto colour = static_cast<uint8_t>(cells[2 * i + 1]);
        if (colour > 31) {
            out.reset();
            return;
        }
        state.screen.cells()[i] = Cell{static_cast<uint8_t>(cells[2 * i]), colour};
    }
    state.screen.restoreCursor(static_cast<int>(row), static_cast<int>(column), visible == 1);
}

}  // namespace

std::optional<CarriedState> decodeCarriedState(std::string_view bytes, int64_t pid) {
    std::optional<CarriedState> state;
    decodeCarriedStateInto(bytes, pid, state);
    return state;
}

void stashCarriedState(const CarriedState& state) {
    HandedFile& handed = handedFile();
    const std::string own = encodeCarriedState(state, processId());
    const std::string memo = encodeFileMemo();
    StateWriter frame;
    frame.u32(kFramedMark);
    frame.u32(static_cast<uint32_t>(own.size()));
    frame.u32(static_cast<uint32_t>(memo.size()));
    int fd = handed.fd;
    if (fd >= 0) {
        if (!writeAllAt(fd, {frame.bytes(), own, memo}))
            throw Failure(err::kDeviceIo, "cannot carry the console state");
    } else {
        // No MFD_CLOEXEC: the descriptor must survive the execv.
        fd = memfd_create("proctor-console", 0);
        if (fd < 0) throw Failure(err::kDeviceIo, "cannot carry the console state");
        if (!writeAllAt(fd, {frame.bytes(), own, memo})) {
            close(fd);
            throw Failure(err::kDeviceIo, "cannot carry the console state");
        }
        handed.fd = fd;
    }
    setenv(kEnvName, std::to_string(fd).c_str(), 1);
}

std::optional<CarriedState> takeCarriedState() {
    const char* value = std::getenv(kEnvName);
    if (!value) return std::nullopt;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    unsetenv(kEnvName);
    if (end == nullptr || *end != '\0' || fd < 3 || fd > 1 << 20) return std::nullopt;
    const int descriptor = static_cast<int>(fd);
    // Only a memory file of sane size is ours; anything else is left alone.
    std::optional<std::string> bytes = readStateFile(descriptor);
    if (!bytes) return std::nullopt;
    std::string_view own = *bytes;
    std::string_view memo;
    StateReader frame(own);
    if (frame.u32() == kFramedMark) {
        const uint32_t ownBytes = frame.u32();
        const uint32_t memoBytes = frame.u32();
        if (frame.failed() || ownBytes > bytes->size() - kFrameBytes ||
            memoBytes > bytes->size() - kFrameBytes - ownBytes)
            return std::nullopt;
        own = std::string_view(*bytes).substr(kFrameBytes, ownBytes);
        memo = std::string_view(*bytes).substr(kFrameBytes + ownBytes, memoBytes);
    }
    const int64_t pid = processId();
    std::optional<CarriedState> state;
    decodeCarriedStateInto(own, pid, state);
    if (!state && isCarriedStateOf(own, pid)) {
        close(descriptor);
        throw DamagedCarriedState();
    }
    // Ours: it carries this program's state on in its turn.
    if (state) {
        handedFile() = {descriptor};
        restoreFileMemo(memo);
    }
    return state;
}

}  // namespace proctor
