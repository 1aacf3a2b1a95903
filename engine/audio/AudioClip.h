#pragma once
// Sound data: interleaved float samples (-1..1) with a channel count and a sample rate.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vorn {

class AudioClip {
public:
    static constexpr int MAX_CHANNELS = 8;
    static constexpr int MIN_FREQUENCY = 1000;
    static constexpr int MAX_FREQUENCY = 192000;
    // Longest clip accepted, in frames (ten minutes at 48 kHz).
    static constexpr int64_t MAX_FRAMES = int64_t(48000) * 600;

    // Null (and a logged error) for a channel count, rate or length outside the limits, or a
    // sample count that is not a whole number of frames.
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<float> interleaved);
    static std::shared_ptr<AudioClip> FromPcm16(std::string name, int channels, int frequency,
                                                std::span<const int16_t> interleaved);

    std::string name;

    int channels() const { return channelCount; }
    int frequency() const { return rate; }
    int samples() const { return int(data.size() / size_t(channelCount)); }  // frames
    float length() const { return float(samples()) / float(rate); }
    const std::vector<float>& Data() const { return data; }
    // Sample of one channel at a frame (a mono clip answers for every channel).
    float Sample(int frame, int channel) const {
        return data[size_t(frame) * size_t(channelCount) + size_t(channel % channelCount)];
    }

private:
    AudioClip() = default;
    int channelCount = 1;
    int rate = 44100;
    std::vector<float> data;
};

}  // namespace vorn
