/*
 * Builds sound clips from raw samples, returning one only when its format and length fit the class
 * limits. FromPcm16 scales integers to floats and passes them to Create, so the same checks cover
 * both routes.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace vorn {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<float> interleaved) {
    // Must precede the length check, which divides by the channel count.
    if (channels < 1 || channels > MAX_CHANNELS || frequency < MIN_FREQUENCY ||
        frequency > MAX_FREQUENCY) {
        Log::Error("AudioClip \"{}\": unsupported format ({} channels, {} Hz)", name, channels,
                   frequency);
        return nullptr;
    }
    if (interleaved.empty() || interleaved.size() % size_t(channels) != 0 ||
        interleaved.size() / size_t(channels) > size_t(MAX_FRAMES)) {
        Log::Error("AudioClip \"{}\": {} samples is not a usable length for {} channels", name,
                   interleaved.size(), channels);
        return nullptr;
    }
    // Clamping alone would let NaN through, so samples that are not finite become silence.
    for (float& s : interleaved) s = std::isfinite(s) ? std::clamp(s, -1.f, 1.f) : 0.f;
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name = std::move(name);
    clip->channelCount = channels;
    clip->rate = frequency;
    clip->data = std::move(interleaved);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm16(std::string name, int channels, int frequency,
                                                std::span<const int16_t> interleaved) {
    std::vector<float> f(interleaved.size());
    // Maps -32768 to exactly -1 and 32767 to just under 1.
    for (size_t i = 0; i < f.size(); ++i) f[i] = float(interleaved[i]) / 32768.f;
    return Create(std::move(name), channels, frequency, std::move(f));
}

}  // namespace vorn
