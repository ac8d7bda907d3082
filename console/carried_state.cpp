// SPDX-License-Identifier: MIT
#include "console/carried_state.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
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
bool writeAllAt(int fd, const std::vector<std::string_view>& parts) {
    std::vector<iovec> left;
    left.reserve(parts.size());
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

// Bytes in a buffer of malloc's own: made without zeroing, so that only
// what a read fills is touched, and cut back to that before anything else
// is allocated, so that what follows packs in after it.
class StateBytes {
  public:
    bool allocate(size_t n) { return resize(n); }
    // In place when it shrinks: the rest goes back to the heap's top.
    bool resize(size_t n) {
        void* moved = std::realloc(data_.get(), std::max<size_t>(n, 1));
        if (moved == nullptr) return false;
        data_.release();
        data_.reset(static_cast<char*>(moved));
        size_ = n;
        return true;
    }
    char* data() { return data_.get(); }
    size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }

  private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> data_;
    size_t size_ = 0;
};

// The bytes of the state file `fd`, or nothing when it is no file of sane
// size: a pipe or a terminal cannot be read at an offset, and a device
// that fills every read is no file.
std::optional<StateBytes> readStateFile(int fd) {
    StateBytes bytes;
    if (!bytes.allocate(kFirstRead)) return std::nullopt;
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < bytes.size()) {
        if (!bytes.resize(static_cast<size_t>(n))) return std::nullopt;
        return bytes;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > kMaxStateBytes)
        return std::nullopt;
    if (!bytes.resize(static_cast<size_t>(info.st_size))) return std::nullopt;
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

namespace {

// Little-endian, as StateWriter writes it.
void putU32(char* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

static_assert(sizeof(Cell) == 2 && offsetof(Cell, ch) == 0 && offsetof(Cell, colour) == 1,
              "a cell is its two bytes, as the state carries them");

// A state as the pieces it is written in, none of its texts copied: what
// comes before the cells, the cells as the screen holds them (a character
// and a colour byte each, the encoding's own order), then each function
// key and the backend's share after its length. The pieces point into
// this object: it stays where it is made.
class EncodedState {
  public:
    static constexpr size_t kTexts = 11;
    static constexpr size_t kPieces = 2 + 2 * kTexts;

    EncodedState(const Screen& s, const std::array<std::string, 10>& functionKeys,
                 std::string_view backendState, int64_t pid) {
        const size_t cellBytes = s.cells().size() * sizeof(Cell);
        StateWriter head;
        head.u32(kMagic);
        head.u32(kVersion);
        head.i64(pid);
        head.u32(static_cast<uint32_t>(s.cursorRow()));
        head.u32(static_cast<uint32_t>(s.cursorColumn()));
        head.u32(s.cursorVisible() ? 1 : 0);
        head.u32(static_cast<uint32_t>(cellBytes));
        head_ = head.take();
        pieces_[0] = head_;
        pieces_[1] = std::string_view(reinterpret_cast<const char*>(s.cells().data()), cellBytes);
        for (size_t i = 0; i < kTexts; ++i) {
            const std::string_view text = i < functionKeys.size() ? functionKeys[i] : backendState;
            char* length = lengths_.data() + 4 * i;
            putU32(length, static_cast<uint32_t>(text.size()));
            pieces_[2 + 2 * i] = std::string_view(length, 4);
            pieces_[3 + 2 * i] = text;
        }
    }
    EncodedState(const EncodedState&) = delete;
    EncodedState& operator=(const EncodedState&) = delete;

    const std::array<std::string_view, kPieces>& pieces() const { return pieces_; }
    size_t size() const {
        size_t n = 0;
        for (std::string_view piece : pieces_) n += piece.size();
        return n;
    }

  private:
    std::string head_;
    std::array<char, 4 * kTexts> lengths_{};
    std::array<std::string_view, kPieces> pieces_{};
};

}  // namespace

std::string encodeCarriedState(const CarriedState& state, int64_t pid) {
    const EncodedState own(state.screen, state.functionKeys, state.backendState, pid);
    std::string bytes;
    bytes.reserve(own.size());
    for (std::string_view piece : own.pieces()) bytes.append(piece);
    return bytes;
}

bool isCarriedStateOf(std::string_view bytes, int64_t pid) {
    StateReader r(bytes);
    return r.u32() == kMagic && r.u32() == kVersion && r.i64() == pid && !r.failed();
}

namespace {

// Decodes into `state` in place; false when the bytes do not hold, and
// `state` is then of no use. The state holds a whole screen, and each copy
// of it is stack or heap that a program touches for nothing.
bool decodeCarriedStateInto(std::string_view bytes, int64_t pid, CarriedState& state) {
    StateReader r(bytes);
    if (r.u32() != kMagic || r.u32() != kVersion || r.i64() != pid) return false;
    const uint32_t row = r.u32();
    const uint32_t column = r.u32();
    const uint32_t visible = r.u32();
    const std::string_view cells = r.strView();
    for (std::string& key : state.functionKeys) key = r.str();
    state.backendState = r.str();
    if (r.failed() || !r.atEnd() || cells.size() != state.screen.cells().size() * 2) return false;
    if (row < 1 || row > Screen::kRows || column < 1 || column > Screen::kColumns || visible > 1)
        return false;
    for (size_t i = 0; i < state.screen.cells().size(); ++i) {
        const auto colour = static_cast<uint8_t>(cells[2 * i + 1]);
        if (colour > 31) return false;
        state.screen.cells()[i] = Cell{static_cast<uint8_t>(cells[2 * i]), colour};
    }
    state.screen.restoreCursor(static_cast<int>(row), static_cast<int>(column), visible == 1);
    return true;
}

}  // namespace

std::optional<CarriedState> decodeCarriedState(std::string_view bytes, int64_t pid) {
    std::optional<CarriedState> state(std::in_place);
    if (!decodeCarriedStateInto(bytes, pid, *state)) state.reset();
    return state;
}

void stashCarriedState(const Screen& screen, const std::array<std::string, 10>& functionKeys,
                       std::string_view backendState) {
    HandedFile& handed = handedFile();
    // The cells and texts go from where they are straight into the file.
    const EncodedState own(screen, functionKeys, backendState, processId());
    const std::string memo = encodeFileMemo();
    StateWriter frame;
    frame.u32(kFramedMark);
    frame.u32(static_cast<uint32_t>(own.size()));
    frame.u32(static_cast<uint32_t>(memo.size()));
    std::vector<std::string_view> pieces;
    pieces.reserve(EncodedState::kPieces + 2);
    pieces.push_back(frame.bytes());
    pieces.insert(pieces.end(), own.pieces().begin(), own.pieces().end());
    pieces.push_back(memo);
    int fd = handed.fd;
    if (fd >= 0) {
        if (!writeAllAt(fd, pieces))
            throw Failure(err::kDeviceIo, "cannot carry the console state");
    } else {
        // No MFD_CLOEXEC: the descriptor must survive the execv.
        fd = memfd_create("proctor-console", 0);
        if (fd < 0) throw Failure(err::kDeviceIo, "cannot carry the console state");
        if (!writeAllAt(fd, pieces)) {
            close(fd);
            throw Failure(err::kDeviceIo, "cannot carry the console state");
        }
        handed.fd = fd;
    }
    setenv(kEnvName, std::to_string(fd).c_str(), 1);
}

std::unique_ptr<CarriedState> takeCarriedState() {
    const char* value = std::getenv(kEnvName);
    if (!value) return nullptr;
    char* end = nullptr;
    const long fd = std::strtol(value, &end, 10);
    unsetenv(kEnvName);
    if (end == nullptr || *end != '\0' || fd < 3 || fd > 1 << 20) return nullptr;
    const int descriptor = static_cast<int>(fd);
    // Made before the bytes are read, which are let go first: what the
    // start allocates next fills their room.
    auto state = std::make_unique<CarriedState>();
    // Only a memory file of sane size is ours; anything else is left alone.
    std::optional<StateBytes> bytes = readStateFile(descriptor);
    if (!bytes) return nullptr;
    const std::string_view all = bytes->view();
    std::string_view own = all;
    std::string_view memo;
    StateReader frame(own);
    if (frame.u32() == kFramedMark) {
        const uint32_t ownBytes = frame.u32();
        const uint32_t memoBytes = frame.u32();
        if (frame.failed() || ownBytes > bytes->size() - kFrameBytes ||
            memoBytes > bytes->size() - kFrameBytes - ownBytes)
            return nullptr;
        own = all.substr(kFrameBytes, ownBytes);
        memo = all.substr(kFrameBytes + ownBytes, memoBytes);
    }
    const int64_t pid = processId();
    if (!decodeCarriedStateInto(own, pid, *state)) {
        if (isCarriedStateOf(own, pid)) {
            close(descriptor);
            throw DamagedCarriedState();
        }
        return nullptr;
    }
    // Ours: it carries this program's state on in its turn.
    handedFile() = {descriptor};
    restoreFileMemo(memo);
    return state;
}

}  // namespace proctor
