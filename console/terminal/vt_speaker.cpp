// SPDX-License-Identifier: MIT
// Tones through the console's KDMKTONE: the kernel stops the sound by
// itself, so a program that dies mid-tone leaves no note hanging.
#include "console/terminal/vt_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace proctor {

namespace {

constexpr long kTimerHz = 1193180;  // the PC's timer clock

class VtSpeaker : public Speaker {
  public:
    explicit VtSpeaker(int fd) : fd_(fd) {}
    ~VtSpeaker() override { close(); }
    void tone(int hz, int ticks, double) override { play(hz, ticks * 1000 / 18.2); }
    void beep(double) override { play(kBeepHz, kBeepSeconds * 1000); }
    void close() override { ioctl(fd_, KIOCSOUND, 0); }

  private:
    void play(int hz, double ms) {
        if (hz < 20 || ms <= 0) return;
        const long period = kTimerHz / hz;
        const long duration = std::min(static_cast<long>(ms), 0xFFFFL);
        ioctl(fd_, KDMKTONE, (duration << 16) | (period & 0xFFFF));
    }
    int fd_;
};

}  // namespace

std::unique_ptr<Speaker> openVtSpeaker(int fd) {
    int mode = 0;
    if (ioctl(fd, KDGETMODE, &mode) != 0) return nullptr;
    return std::make_unique<VtSpeaker>(fd);
}

}  // namespace proctor
