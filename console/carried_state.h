// SPDX-License-Identifier: MIT
#pragma once
// What the next program finds after a hand-off: the screen, the cursor,
// the function-key strings and the backend's own share (the terminal's
// original modes; the headless console's script, clock and frame count).
// It travels across execv in an inherited memory file named by an
// environment variable, and is checked by a version and the process id
// (the same across execv), so a stale or foreign one is ignored.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen.h"

namespace proctor {

struct CarriedState {
    Screen screen;
    std::array<std::string, 10> functionKeys;
    std::string backendState;
};

// A state that this process was handed (its version and pid) but that does
// not hold together or holds a value out of range: forged or damaged, so
// the program stops rather than run on it.
class DamagedCarriedState : public std::runtime_error {
  public:
    DamagedCarriedState()
        : std::runtime_error("the console state carried from the previous program is damaged") {}
};

std::string encodeCarriedState(const CarriedState& state, int64_t pid);
// The bytes begin as a state of this version and pid.
bool isCarriedStateOf(std::string_view bytes, int64_t pid);
// Nothing when the bytes are not a whole state of this version and pid.
std::optional<CarriedState> decodeCarriedState(std::string_view bytes, int64_t pid);

// Puts the encoded state of these parts in a memory file that survives
// execv (the one this program was handed, else a new one) and names it in
// the environment; failure 57 if that cannot be done.
void stashCarriedState(const Screen& screen, const std::array<std::string, 10>& functionKeys,
                       std::string_view backendState);
// The state stashed by the program that handed off to this one, if any;
// the environment variable is removed either way. The memory file stays
// open for the state this program hands on. Throws
// DamagedCarriedState for one of this process that does not decode. On the
// heap, made only when there is one: it holds a whole screen.
std::unique_ptr<CarriedState> takeCarriedState();

// Little-endian fields with bounds checks, for the backends' shares.
class StateWriter {
  public:
    void byte(uint8_t value);
    void u32(uint32_t value);
    void i64(int64_t value);
    void f64(double value);
    void str(std::string_view text);
    // Room for `n` bytes in all, so that a large state is written without
    // growing (and touching) buffer after buffer.
    void reserve(size_t n) { bytes_.reserve(n); }
    const std::string& bytes() const { return bytes_; }
    // The bytes themselves, the writer left empty: no copy of a large state.
    std::string take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

// Reading past the end or a malformed field sets failed(); values read
// then are zero or empty.
class StateReader {
  public:
    explicit StateReader(std::string_view bytes) : bytes_(bytes) {}
    uint32_t u32();
    int64_t i64();
    double f64();
    std::string str();
    // The same field without a copy: valid while the bytes read are.
    std::string_view strView();
    bool failed() const { return failed_; }
    bool atEnd() const { return pos_ == bytes_.size(); }
    size_t remaining() const { return bytes_.size() - pos_; }

  private:
    bool take(void* out, size_t n);
    std::string_view bytes_;
    size_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace proctor
