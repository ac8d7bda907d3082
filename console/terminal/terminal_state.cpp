// SPDX-License-Identifier: MIT
// Encoding of the terminal's carried state.
#include "console/terminal/terminal_state.h"

#include "console/carried_state.h"
#include "console/terminal/terminal_modes.h"

namespace proctor {

namespace {
// Turns a TerminalState into a flat byte string and back again. Encoding writes the fields in a
// fixed order and decoding reads them in that same order; the bytes carry no field names, so a
// change on one side needs the same change on the other. The encoder checks no ranges, while the
// decoder treats its input as possibly damaged.
constexpr uint32_t kTag = 0x54524d34;  // "TRM4"
// How a terminfo key's PC key is stored.
constexpr int64_t kNoKey = 0;
constexpr int64_t kCharacterKey = 1;
constexpr int64_t kExtendedKey = 2;
// A mask as the kernel has it: signal n is bit n - 1.
constexpr int kMaskSignals = 64;

// Signal 1 lands in bit 0 and signal 64 in bit 63, so a mask holding signal 64 gives a negative
// value, which maskOf turns back through uint64_t. An error from sigismember counts as not in the
// mask.
int64_t maskBits(const sigset_t& mask) {
    uint64_t bits = 0;
    for (int s = 1; s <= kMaskSignals; ++s)
        if (sigismember(&mask, s) == 1) bits |= uint64_t{1} << (s - 1);
    return static_cast<int64_t>(bits);
}

sigset_t maskOf(int64_t value) {
    const auto bits = static_cast<uint64_t>(value);
    sigset_t mask;
    sigemptyset(&mask);
    for (int s = 1; s <= kMaskSignals; ++s)
        if (bits & (uint64_t{1} << (s - 1))) sigaddset(&mask, s);
    return mask;
}
}  // namespace

std::string encodeTerminalState(const TerminalState& state) {
    StateWriter w;
    w.u32(kTag);
    w.str(encodeModes(state.originalModes));
    const Renderer::Shown& s = state.shown;
    w.u32(s.known);
    for (int v : {s.row, s.column, s.cursorVisible, s.colour, s.rows, s.columns}) w.i64(v);
    w.u32(s.notice);
    w.str(state.pendingInput);
    // The flag keeps a lookup that found no keys apart from one not yet made: the first writes 1
    // and a count of 0, the second just 0.
    w.u32(state.terminfoKeys ? 1 : 0);
    if (state.terminfoKeys) {
        w.u32(static_cast<uint32_t>(state.terminfoKeys->size()));
        for (const KeySequence& k : *state.terminfoKeys) {
            w.str(k.bytes);
            const Key key = k.key.key;
            w.i64(key.empty() ? kNoKey : key.isExtended() ? kExtendedKey : kCharacterKey);
            w.i64(key.code());
            w.i64(k.key.functionKey);
        }
    }
    w.i64(maskBits(state.startingMask));
    return w.take();
}

std::optional<TerminalState> decodeTerminalState(std::string_view bytes) {
    StateReader r(bytes);
    TerminalState state;
    if (r.u32() != kTag) return std::nullopt;
    const std::optional<termios> modes = decodeModes(r.str());
    Renderer::Shown& s = state.shown;
    s.known = r.u32() != 0;
    int* fields[] = {&s.row, &s.column, &s.cursorVisible, &s.colour, &s.rows, &s.columns};
    for (int* f : fields) {
        const int64_t v = r.i64();
        // A wide first check that keeps the cast to int exact; position, colour and cursor meet
        // narrower limits further down, while rows and columns have just this one.
        if (v < -1 || v > 10000) return std::nullopt;
        *f = static_cast<int>(v);
    }
    s.notice = r.u32() != 0;
    state.pendingInput = r.str();
    if (r.u32() != 0) {
        // Each key takes at least 16 bytes: a count beyond that is damage.
        const uint32_t count = r.u32();
        if (count > r.remaining() / 16) return std::nullopt;
        // Sized after the count check, so a damaged count cannot demand a huge allocation.
        std::vector<KeySequence> keys(count);
        for (KeySequence& k : keys) {
            k.bytes = r.str();
            const int64_t kind = r.i64();
            const int64_t code = r.i64();
            if (code < 0 || code > 255) return std::nullopt;
            if (kind == kCharacterKey) {
                k.key.key = Key::character(static_cast<char>(code));
            } else if (kind == kExtendedKey) {
                k.key.key = Key::extended(static_cast<int>(code));
            } else if (kind != kNoKey) {
                return std::nullopt;
            }
            const int64_t number = r.i64();
            if (number < 0 || number > 10) return std::nullopt;
            k.key.functionKey = static_cast<int>(number);
        }
        state.terminfoKeys = std::move(keys);
    }
    state.startingMask = maskOf(r.i64());
    // Read failures and unusable modes are gathered here, not after each read, so the range checks
    // above may already have run on values from a failed read.
    if (r.failed() || !r.atEnd() || !modes) return std::nullopt;
    if (s.row > Screen::kRows || s.column > Screen::kColumns || s.colour > 31 ||
        s.cursorVisible > 1)
        return std::nullopt;
    state.originalModes = *modes;
    return state;
}

}  // namespace proctor
