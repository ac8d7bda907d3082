// SPDX-License-Identifier: MIT
#pragma once
// Sound for the terminal backend: the PC speaker's tones and beep played
// where the machine can. A speaker may return before a sound's end; the
// backend waits out the rest, so a tone takes its time whatever plays it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace proctor {

class Speaker {
  public:
    // The PC's beep: 800 Hz for a quarter second.
    static constexpr int kBeepHz = 800;
    static constexpr double kBeepSeconds = 0.25;

    virtual ~Speaker() = default;
    // Sounds `hz` for `ticks` ticks, returning by `end` (monotonic seconds).
    virtual void tone(int hz, int ticks, double end) = 0;
    virtual void beep(double end) = 0;
    // Lets go of the sound device (before a hand-off or the end).
    virtual void close() {}
};

enum class SoundChoice { FirstThatWorks, Alsa, Console, Bell, Osc, Off };

// PROCTOR_SOUND's value: "alsa", "console", "bell", "osc", "off", or empty
// for the first that works; nothing for any other text.
std::optional<SoundChoice> parseSoundChoice(std::string_view text);

// `terminalFd` is where the program runs (the Linux console's tone needs
// it); `ringBell` sends the bell to the terminal, and `send` any other
// bytes (the web page's tone sequence).
std::unique_ptr<Speaker> makeSpeaker(SoundChoice choice, int terminalFd,
                                     std::function<void()> ringBell,
                                     std::function<void(std::string_view)> send = {});

// The sequence that asks the web page's terminal for a tone: a private
// OSC with the frequency and the length in milliseconds.
std::string oscToneSequence(int hz, int milliseconds);

// Plays nothing; keeps "tone <hz> <ticks>" and "beep" in order.
class RecordingSpeaker : public Speaker {
  public:
    void tone(int hz, int ticks, double) override;
    void beep(double) override;
    const std::vector<std::string>& log() const { return log_; }

  private:
    std::vector<std::string> log_;
};

}  // namespace proctor
