// SPDX-License-Identifier: MIT
// Choosing a speaker, and the simple ones: the bell, silence, a recorder.
#include "console/terminal/speaker.h"

#include "console/hand_off.h"
#include "console/terminal/alsa_speaker.h"
#include "console/terminal/tone_helper.h"
#include "console/terminal/vt_speaker.h"

namespace proctor {

namespace {

// ALSA's default device: through alsa-lib in this process, or, in a program
// linked statically, through the helper beside it.
std::unique_ptr<Speaker> openAlsa() {
#if PROCTOR_ALSA_THROUGH_HELPER
    return openToneHelperSpeaker(findSiblingProgram(kToneHelperName));
#else
    return openAlsaSpeaker();
#endif
}

class SilentSpeaker : public Speaker {
  public:
    void tone(int, int, double) override {}
    void beep(double) override {}
};

class BellSpeaker : public Speaker {
  public:
    // The reports pace their lists with a one-tick tone per line; a bell
    // for each would be a row of flashes. Warnings (3 ticks and more) ring.
    static constexpr int kShortestRung = 3;

    explicit BellSpeaker(std::function<void()> ring) : ring_(std::move(ring)) {}
    void tone(int, int ticks, double) override {
        if (ticks >= kShortestRung) ring_();
    }
    void beep(double) override { ring_(); }

  private:
    std::function<void()> ring_;
};

// Tones as a sequence the web page's terminal plays with Web Audio; the
// bell's place in the terminal's output keeps them in step with the screen.
class OscSpeaker : public Speaker {
  public:
    explicit OscSpeaker(std::function<void(std::string_view)> send) : send_(std::move(send)) {}
    void tone(int hz, int ticks, double) override {
        send_(oscToneSequence(hz, static_cast<int>(ticks * 1000 / 18.2)));
    }
    void beep(double) override {
        send_(oscToneSequence(kBeepHz, static_cast<int>(kBeepSeconds * 1000)));
    }

  private:
    std::function<void(std::string_view)> send_;
};

// Opens the sound device only when the first sound is wanted, so that a
// program that plays nothing starts at once.
class FirstThatWorks : public Speaker {
  public:
    FirstThatWorks(int fd, std::function<void()> ring) : fd_(fd), ring_(std::move(ring)) {}
    void tone(int hz, int ticks, double end) override { chosen().tone(hz, ticks, end); }
    void beep(double end) override { chosen().beep(end); }
    void close() override {
        if (chosen_) chosen_->close();
        chosen_.reset();
    }

  private:
    Speaker& chosen() {
        if (!chosen_) chosen_ = openAlsa();
        if (!chosen_) chosen_ = openVtSpeaker(fd_);
        if (!chosen_) chosen_ = std::make_unique<BellSpeaker>(ring_);
        return *chosen_;
    }
    int fd_;
    std::function<void()> ring_;
    std::unique_ptr<Speaker> chosen_;
};

// One device named by the user: silence when it is not there.
class Only : public Speaker {
  public:
    explicit Only(std::function<std::unique_ptr<Speaker>()> open) : open_(std::move(open)) {}
    void tone(int hz, int ticks, double end) override { chosen().tone(hz, ticks, end); }
    void beep(double end) override { chosen().beep(end); }
    void close() override {
        if (chosen_) chosen_->close();
        chosen_.reset();
    }

  private:
    Speaker& chosen() {
        if (!chosen_) chosen_ = open_();
        if (!chosen_) chosen_ = std::make_unique<SilentSpeaker>();
        return *chosen_;
    }
    std::function<std::unique_ptr<Speaker>()> open_;
    std::unique_ptr<Speaker> chosen_;
};

}  // namespace

std::optional<SoundChoice> parseSoundChoice(std::string_view text) {
    if (text.empty()) return SoundChoice::FirstThatWorks;
    if (text == "alsa") return SoundChoice::Alsa;
    if (text == "console") return SoundChoice::Console;
    if (text == "bell") return SoundChoice::Bell;
    if (text == "osc") return SoundChoice::Osc;
    if (text == "off") return SoundChoice::Off;
    return std::nullopt;
}

std::string oscToneSequence(int hz, int milliseconds) {
    return "\x1b]7717;" + std::to_string(hz) + ";" + std::to_string(milliseconds) + "\x07";
}

std::unique_ptr<Speaker> makeSpeaker(SoundChoice choice, int terminalFd,
                                     std::function<void()> ringBell,
                                     std::function<void(std::string_view)> send) {
    switch (choice) {
        case SoundChoice::Alsa:
            return std::make_unique<Only>(openAlsa);
        case SoundChoice::Console:
            return std::make_unique<Only>([terminalFd] { return openVtSpeaker(terminalFd); });
        case SoundChoice::Bell:
            return std::make_unique<BellSpeaker>(std::move(ringBell));
        case SoundChoice::Osc:
            if (send) return std::make_unique<OscSpeaker>(std::move(send));
            return std::make_unique<BellSpeaker>(std::move(ringBell));
        case SoundChoice::Off:
            return std::make_unique<SilentSpeaker>();
        case SoundChoice::FirstThatWorks:
            break;
    }
    return std::make_unique<FirstThatWorks>(terminalFd, std::move(ringBell));
}

void RecordingSpeaker::tone(int hz, int ticks, double) {
    log_.push_back("tone " + std::to_string(hz) + " " + std::to_string(ticks));
}

void RecordingSpeaker::beep(double) {
    log_.push_back("beep");
}

}  // namespace proctor
