// SPDX-License-Identifier: MIT
// PC speaker tones as a square wave through alsa-lib, which is loaded
// only when the first sound is wanted: a program that plays none never
// maps it, and a machine without it still runs (without this speaker).
#include "console/terminal/alsa_speaker.h"

#if PROCTOR_HAVE_ALSA

#include <alsa/asoundlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "console/terminal/clock.h"
#include "console/terminal/dynamic_library.h"

namespace proctor {

namespace {

// The few alsa-lib entry points used, typed by its own header.
struct AlsaLib {
    decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) setParams = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_wait) wait = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;
    decltype(&snd_pcm_drop) drop = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
};

std::optional<AlsaLib> loadAlsaLib() {
    // Never unloaded: its device plugins may keep threads and handlers of
    // their own for the rest of the process.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    AlsaLib lib;
    const bool all = resolve(library, "snd_lib_error_set_handler", lib.setErrorHandler) &&
                     resolve(library, "snd_pcm_open", lib.open) &&
                     resolve(library, "snd_pcm_set_params", lib.setParams) &&
                     resolve(library, "snd_pcm_writei", lib.writei) &&
                     resolve(library, "snd_pcm_wait", lib.wait) &&
                     resolve(library, "snd_pcm_recover", lib.recover) &&
                     resolve(library, "snd_pcm_drop", lib.drop) &&
                     resolve(library, "snd_pcm_close", lib.close);
    if (!all) return std::nullopt;
    return lib;
}

constexpr unsigned kRate = 22050;
constexpr int16_t kAmplitude = 6000;
constexpr unsigned kLatencyMicroseconds = 80000;

void silent(const char*, int, const char*, int, const char*, ...) {}

class AlsaSpeaker : public Speaker {
  public:
    AlsaSpeaker(const AlsaLib& lib, snd_pcm_t* pcm) : lib_(lib), pcm_(pcm) {}
    ~AlsaSpeaker() override { close(); }

    void tone(int hz, int ticks, double end) override {
        play(hz, static_cast<double>(ticks) / 18.2, end);
    }
    void beep(double end) override { play(kBeepHz, kBeepSeconds, end); }
    void close() override {
        if (!pcm_) return;
        lib_.drop(pcm_);
        lib_.close(pcm_);
        pcm_ = nullptr;
    }

  private:
    void play(int hz, double seconds, double end) {
        if (!pcm_ || seconds <= 0) return;
        const size_t frames = static_cast<size_t>(seconds * kRate);
        std::vector<int16_t> samples(frames, 0);
        if (hz > 0 && hz < static_cast<int>(kRate / 2)) {
            const double halfPeriod = kRate / (2.0 * hz);
            for (size_t i = 0; i < frames; ++i) {
                const auto halfWave = static_cast<long>(static_cast<double>(i) / halfPeriod);
                samples[i] = halfWave % 2 ? -kAmplitude : kAmplitude;
            }
        }
        size_t written = 0;
        while (written < frames) {
            const double left = end - monotonicSeconds();
            if (left <= 0) break;
            snd_pcm_sframes_t n = lib_.writei(pcm_, samples.data() + written, frames - written);
            if (n == -EAGAIN) {
                const int ms = std::clamp(static_cast<int>(left * 1000), 1, 20);
                if (lib_.wait(pcm_, ms) < 0) sleepUntil(monotonicSeconds() + ms / 1000.0);
                continue;
            }
            if (n < 0) {
                if (lib_.recover(pcm_, static_cast<int>(n), 1) < 0) {
                    close();  // the device has gone: silence from now on
                    return;
                }
                continue;
            }
            written += static_cast<size_t>(n);
        }
    }

    AlsaLib lib_;
    snd_pcm_t* pcm_;
};

}  // namespace

std::unique_ptr<Speaker> openAlsaSpeaker() {
    const std::optional<AlsaLib> lib = loadAlsaLib();
    if (!lib) return nullptr;
    lib->setErrorHandler(silent);
    snd_pcm_t* pcm = nullptr;
    if (lib->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return nullptr;
    if (lib->setParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                       kLatencyMicroseconds) < 0) {
        lib->close(pcm);
        return nullptr;
    }
    return std::make_unique<AlsaSpeaker>(*lib, pcm);
}

}  // namespace proctor

#else  // built without alsa-lib's headers: the other speakers stand in

namespace proctor {

std::unique_ptr<Speaker> openAlsaSpeaker() {
    return nullptr;
}

}  // namespace proctor

#endif
