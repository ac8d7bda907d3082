// PC speaker tones as a square wave through alsa-lib.
#include "console/terminal/alsa_speaker.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "console/terminal/clock.h"

namespace proctor {

namespace {

constexpr unsigned kRate = 22050;
constexpr int16_t kAmplitude = 6000;
constexpr unsigned kLatencyMicroseconds = 80000;

void silent(const char*, int, const char*, int, const char*, ...) {}

class AlsaSpeaker : public Speaker {
  public:
    explicit AlsaSpeaker(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaSpeaker() override { close(); }

    void tone(int hz, int ticks, double end) override {
        play(hz, static_cast<double>(ticks) / 18.2, end);
    }
    void beep(double end) override { play(kBeepHz, kBeepSeconds, end); }
    void close() override {
        if (!pcm_) return;
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

  private:
    void play(int hz, double seconds, double end) {
        if (!pcm_ || seconds <= 0) return;
        const size_t frames = static_cast<size_t>(seconds * kRate);
        std::vector<int16_t> samples(frames, 0);
        if (hz > 0 && hz < static_cast<int>(kRate / 2)) {
            const double halfPeriod = kRate / (2.0 * hz);
            for (size_t i = 0; i < frames; ++i)
                samples[i] = static_cast<long>(i / halfPeriod) % 2 ? -kAmplitude : kAmplitude;
        }
        size_t written = 0;
        while (written < frames) {
            const double left = end - monotonicSeconds();
            if (left <= 0) break;
            snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples.data() + written, frames - written);
            if (n == -EAGAIN) {
                const int ms = std::clamp(static_cast<int>(left * 1000), 1, 20);
                if (snd_pcm_wait(pcm_, ms) < 0) sleepUntil(monotonicSeconds() + ms / 1000.0);
                continue;
            }
            if (n < 0) {
                if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                    close();  // the device has gone: silence from now on
                    return;
                }
                continue;
            }
            written += static_cast<size_t>(n);
        }
    }

    snd_pcm_t* pcm_;
};

}  // namespace

std::unique_ptr<Speaker> openAlsaSpeaker() {
    snd_lib_error_set_handler(silent);
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           kLatencyMicroseconds) < 0) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaSpeaker>(pcm);
}

}  // namespace proctor
