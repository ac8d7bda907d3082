// SPDX-License-Identifier: MIT
#pragma once
// The headless console: keys from a script, virtual time, sounds recorded,
// and an optional transcript of frames. Runs are exactly repeatable.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/key_script.h"
#include "console/screen.h"

namespace proctor {

class HeadlessBackend : public Backend {
  public:
    // `transcriptPath` empty: no transcript.
    HeadlessBackend(std::string programName, std::vector<ScriptToken> script,
                    std::string transcriptPath = {});

    // Keeps `screen` for the frame of the next key.
    void present(const Screen& screen) override { shown_ = screen; }
    std::optional<RawKey> pollKey() override;
    void waitForInput(double) override {}
    double now() override { return clock_; }
    // 2026-01-05T09:00:00Z at virtual time 0.
    long long utcSeconds() override { return 1767603600LL + static_cast<long long>(clock_); }
    void sleep(double seconds) override;
    void tone(int hz, int ticks) override;
    void beep() override;
    std::string saveState() override;
    bool restoreState(std::string_view state, const Screen& screen) override;
    void handOff(const Screen&) override {}
    void end(int status, const Screen& screen) override;

    // Every sound so far, in order: "tone 145 3", "beep".
    const std::vector<std::string>& soundLog() const { return sounds_; }
    // Runs as each key is taken from the script, before it is returned:
    // lets an in-process test change the world while a program waits.
    void setKeyHook(std::function<void(const ScriptToken&)> hook) { keyHook_ = std::move(hook); }
    bool scriptUsedUp() const { return script_.empty() && carriedCount_ == 0; }

  private:
    void appendFrame(const Screen& screen, const std::string& what);
    // Moves the next carried token, if any, to the end of script_.
    void takeCarriedToken();

    std::string programName_;
    std::deque<ScriptToken> script_;
    // The rest of a carried script, still encoded (checked whole when it
    // came): a long script is decoded a token at a time as keys are
    // wanted, not all at each start. Its tokens follow script_'s.
    std::string carriedScript_;
    size_t carriedPosition_ = 0;
    uint32_t carriedCount_ = 0;
    Screen shown_;  // as last presented
    std::string transcriptPath_;
    double clock_ = 0;
    double waitEnd_ = -1;  // end of the <wait> under way, or -1
    long frames_ = 0;
    bool finalFrameWritten_ = false;
    std::vector<std::string> sounds_;
    size_t soundsFramed_ = 0;  // sounds_ already shown in a frame
    std::function<void(const ScriptToken&)> keyHook_;
};

// One frame in the transcript format.
std::string formatFrame(long number, const std::string& program, const std::string& what,
                        const Screen& screen, double clock, const std::string& sounds);

}  // namespace proctor
