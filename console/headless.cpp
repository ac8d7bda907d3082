// SPDX-License-Identifier: MIT
#include "console/headless.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "console/carried_state.h"
#include "console/cp437.h"
#include "console/hand_off.h"

namespace proctor {

namespace {

std::string formatTime(double seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
    std::string text = buffer;
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

char colourCode(uint8_t colour) {
    return colour < 10 ? static_cast<char>('0' + colour) : static_cast<char>('a' + colour - 10);
}

void writeToken(StateWriter& w, const ScriptToken& t) {
    w.u32(static_cast<uint32_t>(t.kind));
    w.str(t.key.chars());
    w.u32(static_cast<uint32_t>(t.functionKey));
    w.f64(t.waitSeconds);
    w.str(t.text);
    w.u32(static_cast<uint32_t>(t.line));
}

// Virtual time past this is no run of ours: a script of a thousand
// day-long waits stays well inside it, and the clock keeps its precision.
constexpr double kMaxClock = 1e9;
// Frames past this are no run of ours, and the count never overflows.
constexpr int64_t kMaxFrames = int64_t{1} << 40;

bool inRange(double seconds, double max) {
    return std::isfinite(seconds) && seconds >= 0 && seconds <= max;
}

// The key of its bytes as Key::chars gives them; nothing for bytes no key
// gives.
std::optional<Key> keyOfChars(const std::string& chars) {
    if (chars.size() == 1) return Key::character(chars[0]);
    if (chars.size() == 2 && chars[0] == '\0') return Key::extended(static_cast<uint8_t>(chars[1]));
    return std::nullopt;
}

// Nothing when a field is out of the range a script can produce.
std::optional<ScriptToken> readToken(StateReader& r) {
    ScriptToken t;
    const uint32_t kind = r.u32();
    const std::string chars = r.str();
    const uint32_t functionKey = r.u32();
    t.waitSeconds = r.f64();
    t.text = r.str();
    const uint32_t line = r.u32();
    if (r.failed() || kind > 2 || line > static_cast<uint32_t>(INT32_MAX)) return std::nullopt;
    t.kind = static_cast<ScriptToken::Kind>(kind);
    t.functionKey = static_cast<int>(functionKey);
    t.line = static_cast<int>(line);
    switch (t.kind) {
        case ScriptToken::Kind::Key: {
            const std::optional<Key> key = keyOfChars(chars);
            if (!key || t.functionKey != 0) return std::nullopt;
            t.key = *key;
            break;
        }
        case ScriptToken::Kind::FunctionKey:
            if (t.functionKey < 1 || t.functionKey > 10) return std::nullopt;
            break;
        case ScriptToken::Kind::Wait:
            if (!inRange(t.waitSeconds, kMaxWaitSeconds)) return std::nullopt;
            break;
    }
    return t;
}

}  // namespace

HeadlessBackend::HeadlessBackend(std::string programName, std::vector<ScriptToken> script,
                                 std::string transcriptPath)
    : programName_(std::move(programName)),
      script_(script.begin(), script.end()),
      transcriptPath_(std::move(transcriptPath)) {}

void HeadlessBackend::takeCarriedToken() {
    if (carriedCount_ == 0) return;
    StateReader r(std::string_view(carriedScript_).substr(carriedPosition_));
    std::optional<ScriptToken> token = readToken(r);
    // Every carried token was read once already when the state came.
    if (!token) throw std::logic_error("a carried key script token no longer reads");
    script_.push_back(std::move(*token));
    carriedPosition_ = carriedScript_.size() - r.remaining();
    if (--carriedCount_ == 0) {
        carriedScript_ = std::string();
        carriedPosition_ = 0;
    }
}

std::optional<RawKey> HeadlessBackend::pollKey() {
    if (script_.empty()) takeCarriedToken();
    if (script_.empty()) {
        appendFrame(shown_, "out-of-keys");
        finalFrameWritten_ = true;
        throw ProgramEnd{3, {}};
    }
    const ScriptToken& token = script_.front();
    if (token.kind == ScriptToken::Kind::Wait) {
        if (waitEnd_ < 0) waitEnd_ = clock_ + token.waitSeconds;
        // Each poll that meets a wait moves to the next whole second, so
        // every tick of those seconds is delivered on its own.
        clock_ = std::min(std::floor(clock_) + 1, waitEnd_);
        if (clock_ >= waitEnd_) {
            waitEnd_ = -1;
            script_.pop_front();
        }
        return std::nullopt;
    }
    const ScriptToken taken = token;
    script_.pop_front();
    if (keyHook_) keyHook_(taken);
    appendFrame(shown_, "key=" + taken.text);
    RawKey key;
    key.key = taken.key;
    if (taken.kind == ScriptToken::Kind::FunctionKey) key.functionKey = taken.functionKey;
    return key;
}

void HeadlessBackend::sleep(double seconds) {
    if (seconds > 0) clock_ += seconds;
}

void HeadlessBackend::tone(int hz, int ticks) {
    sounds_.push_back("tone " + std::to_string(hz) + " " + std::to_string(ticks));
    sleep(ticks / 18.2);
}

void HeadlessBackend::beep() {
    sounds_.push_back("beep");
}

std::string HeadlessBackend::saveState() {
    // Room for about the whole, so that a long script is written without
    // growing buffer after buffer.
    size_t size = 8 + 8 + 8 + 4 + 4 + (carriedScript_.size() - carriedPosition_);
    for (size_t i = soundsFramed_; i < sounds_.size(); ++i) size += 4 + sounds_[i].size();
    for (const ScriptToken& t : script_)
        size += 4 + 4 + 4 + 8 + 4 + 4 + t.key.chars().size() + t.text.size();
    StateWriter w;
    w.reserve(size);
    w.f64(clock_);
    w.f64(waitEnd_);
    w.i64(frames_);
    w.u32(static_cast<uint32_t>(sounds_.size() - soundsFramed_));
    for (size_t i = soundsFramed_; i < sounds_.size(); ++i) w.str(sounds_[i]);
    w.u32(static_cast<uint32_t>(script_.size() + carriedCount_));
    for (const ScriptToken& t : script_) writeToken(w, t);
    // Re-encoded as read, so the bytes are the ones a decoded script gives.
    StateReader carried(std::string_view(carriedScript_).substr(carriedPosition_));
    for (uint32_t i = 0; i < carriedCount_; ++i) {
        const std::optional<ScriptToken> token = readToken(carried);
        if (!token) throw std::logic_error("a carried key script token no longer reads");
        writeToken(w, *token);
    }
    return w.take();
}

bool HeadlessBackend::restoreState(std::string_view state, const Screen&) {
    StateReader r(state);
    const double clock = r.f64();
    const double waitEnd = r.f64();
    const int64_t frames = r.i64();
    if (!inRange(clock, kMaxClock) || frames < 0 || frames > kMaxFrames) return false;
    // -1, or the end of a wait under way: no earlier than now, no longer
    // than a wait can be.
    if (waitEnd != -1 && !inRange(waitEnd - clock, kMaxWaitSeconds)) return false;
    // Counts come from outside: each entry takes at least its 4-byte
    // length, so a count beyond what remains is not ours.
    const uint32_t soundCount = r.u32();
    if (r.failed() || soundCount > r.remaining() / 4) return false;
    std::vector<std::string> sounds(soundCount);
    for (std::string& s : sounds) s = r.str();
    // Every token is checked now; they are decoded again one at a time as
    // they are wanted.
    const uint32_t count = r.u32();
    const size_t scriptStart = state.size() - r.remaining();
    for (uint32_t i = 0; i < count && !r.failed(); ++i) {
        if (!readToken(r)) return false;
    }
    if (r.failed() || !r.atEnd()) return false;
    clock_ = clock;
    waitEnd_ = waitEnd;
    frames_ = frames;
    sounds_ = std::move(sounds);
    soundsFramed_ = 0;
    script_.clear();
    carriedScript_ = count == 0 ? std::string() : std::string(state.substr(scriptStart));
    carriedPosition_ = 0;
    carriedCount_ = count;
    return true;
}

void HeadlessBackend::end(int, const Screen& screen) {
    if (!finalFrameWritten_) appendFrame(screen, "end");
    finalFrameWritten_ = true;
}

void HeadlessBackend::appendFrame(const Screen& screen, const std::string& what) {
    ++frames_;
    std::string sounds;
    for (size_t i = soundsFramed_; i < sounds_.size(); ++i) {
        if (!sounds.empty()) sounds += "; ";
        sounds += sounds_[i];
    }
    soundsFramed_ = sounds_.size();
    if (transcriptPath_.empty()) return;
    const std::string frame = formatFrame(frames_, programName_, what, screen, clock_, sounds);
    if (std::FILE* f = std::fopen(transcriptPath_.c_str(), "ab")) {
        std::fwrite(frame.data(), 1, frame.size(), f);
        std::fclose(f);
    }
}

std::string formatFrame(long number, const std::string& program, const std::string& what,
                        const Screen& screen, double clock, const std::string& sounds) {
    std::string frame = "== " + std::to_string(number) + " " + program + " " + what +
                        " cursor=" + std::to_string(screen.cursorRow()) + "," +
                        std::to_string(screen.cursorColumn()) + "," +
                        (screen.cursorVisible() ? "on" : "off") + " time=" + formatTime(clock) +
                        "\n";
    for (int row = 1; row <= Screen::kRows; ++row) {
        frame += cp437ToUtf8(screen.rowText(row));
        frame += '\n';
    }
    for (int row = 1; row <= Screen::kRows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            frame += colourCode(screen.cell(row, column).colour);
        }
        frame += '\n';
    }
    frame += "sound: " + (sounds.empty() ? std::string("-") : sounds) + "\n";
    return frame;
}

}  // namespace proctor
