#pragma once
// Mixes every playing AudioSource into the sound device, once per frame, on the main thread.
//
// A device backend (the desktop's SDL audio) implements AudioOutput and installs itself with
// SetOutput; the mixer then renders as many frames as the device wants queued. Without an
// output the mixer is silent: it only advances the sources by the frame's real time, so clips
// end and loops wrap exactly as they would with sound.
#include <memory>

namespace vorn {

class AudioSource;
enum class AudioBus;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int SampleRate() const = 0;
    virtual int Channels() const = 0;
    // Frames to render now to keep the device fed (0 when it has enough queued).
    virtual int FramesWanted() = 0;
    virtual void Submit(const float* interleaved, int frames) = 0;
};

class AudioMixer {
public:
    static void SetOutput(std::shared_ptr<AudioOutput> output);
    static AudioOutput* Output();
    static void Register(AudioSource* source);
    // Runs at most once per frame (sources call it from Update).
    static void PumpFrame();
    // Renders frames of all playing sources into out (frames * channels floats, overwritten).
    static void Mix(float* out, int frames, int channels, int rate);
    // Advances all playing sources by seconds of real time, silently.
    static void Advance(double seconds);
    static int PlayingCount();
    // Volume of everything on a bus, 0..1 (clamped), on top of the listener's master volume.
    static void SetBusVolume(AudioBus bus, float volume);
    static float BusVolume(AudioBus bus);
};

}  // namespace vorn
