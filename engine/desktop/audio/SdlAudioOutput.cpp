/*
 * Plays sound by pushing float samples into SDL's device queue instead of serving a callback.
 * Open() starts SDL audio, opens a device and hands AudioMixer a QueueOutput that owns it. From
 * then on FramesWanted() tells how much to mix and Submit() queues it. Close() undoes this in
 * reverse, and a file-wide flag makes repeated calls of either harmless.
 */
#include "engine/desktop/audio/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"

namespace vorn {
namespace {

// About four frames at 60 Hz queued ahead: enough to ride out a slow frame, short enough that
// a click sounds with the press.
constexpr double kQueueSeconds = 0.06;

class QueueOutput : public AudioOutput {
public:
    QueueOutput(SDL_AudioDeviceID device, int rate, int channels)
        : device(device), rate(rate), channels(channels) {}
    ~QueueOutput() override { SDL_CloseAudioDevice(device); }

    int SampleRate() const override { return rate; }
    int Channels() const override { return channels; }
    int FramesWanted() override {
        const Uint32 queuedBytes = SDL_GetQueuedAudioSize(device);
        const int queued = int(queuedBytes / (sizeof(float) * size_t(channels)));
        // At 48000 Hz the target is 2880 frames; with 15360 bytes of stereo floats queued (1920
        // frames) this asks for 960. A queue already past the target gives 0, not a negative
        // count.
        return std::max(0, int(kQueueSeconds * rate) - queued);
    }
    void Submit(const float* interleaved, int frames) override {
        if (frames <= 0) return;
        // SDL copies the samples, so the caller may reuse its buffer at once.
        if (SDL_QueueAudio(device, interleaved,
                           Uint32(size_t(frames) * size_t(channels) * sizeof(float))) != 0)
            Log::Warning("Audio: queueing failed: {}", SDL_GetError());
    }

private:
    SDL_AudioDeviceID device;
    int rate;
    int channels;
};

bool g_open = false;

}  // namespace

bool SdlAudioOutput::Open() {
    if (g_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning("Audio: no sound ({}); playing silently", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = nullptr;  // queue mode
    SDL_AudioSpec have{};
    // Allowing no changes makes SDL convert to the device's own format, so the float frame size
    // used above holds.
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        Log::Warning("Audio: cannot open a sound device ({}); playing silently", SDL_GetError());
        // Balances the init above; g_open stays false, so a later Open() tries again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    AudioMixer::SetOutput(std::make_shared<QueueOutput>(dev, have.freq, have.channels));
    // SDL opens devices paused; this starts playback.
    SDL_PauseAudioDevice(dev, 0);
    g_open = true;
    Log::Info("Audio: {} Hz, {} channels on \"{}\"", have.freq, int(have.channels),
              SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?");
    return true;
}

void SdlAudioOutput::Close() {
    if (!g_open) return;
    // Comes before the subsystem quits because ~QueueOutput still calls SDL.
    AudioMixer::SetOutput(nullptr);  // closes the device
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

bool SdlAudioOutput::IsOpen() {
    return g_open;
}

}  // namespace vorn
