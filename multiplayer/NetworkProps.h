#pragma once
// Small things mirrored from the device that owns an object: a moving object's pose, the sun's
// direction, whether a lamp is on, what a sound is doing. Each is a part of its object's state
// stream (NetworkView) and sends only what changed lately, everything in a whole state.
#include <cstdint>

#include "engine/Math.h"
#include "engine/Object.h"
#include "multiplayer/NetworkObject.h"
#include "multiplayer/NetworkView.h"

namespace vorn {

class AudioSource;
class Light;

// Sends a value while it changes and for a few sends after, so one lost packet does not lose
// the last change.
struct ChangeTracker {
    static constexpr int REPEATS = 3;
    int quiet = 0;
    // True when the value should go out now.
    bool Send(bool changed, bool full) {
        quiet = changed ? 0 : quiet + 1;
        return full || quiet < REPEATS;
    }
};

// World position and rotation, set on readers directly (no smoothing).
class NetworkTransform : public Behaviour<NetworkTransform, NetworkObject>, public INetworkStream {
public:
    void WriteStream(BitWriter& out, const StreamContext& context) override;
    bool ReadStream(BitReader& in, const StreamContext& context, std::string& why) override;
    void ApplyStream() override;

private:
    ChangeTracker tracker;
    Vec3 sentPosition{0.f};
    Quat sentRotation = QuatIdentity();
    bool staged = false;
    Vec3 stagedPosition{0.f};
    Quat stagedRotation = QuatIdentity();
};

// The sun's direction, so everyone in a room drives at the same time of day.
class NetworkSun : public Behaviour<NetworkSun, NetworkObject>, public INetworkStream {
public:
    void WriteStream(BitWriter& out, const StreamContext& context) override;
    bool ReadStream(BitReader& in, const StreamContext& context, std::string& why) override;
    void ApplyStream() override;

private:
    ChangeTracker tracker;
    Quat sentRotation = QuatIdentity();
    bool staged = false;
    Quat stagedRotation = QuatIdentity();
};

// Whether a lamp's light is on. "On" for a light that is on changes nothing; "off" always
// switches it off.
class NetworkLight : public Behaviour<NetworkLight>, public INetworkStream, public INetworked {
public:
    Handle<Light> light;  // on the same object

    void Awake() override;
    void WriteStream(BitWriter& out, const StreamContext& context) override;
    bool ReadStream(BitReader& in, const StreamContext& context, std::string& why) override;
    void ApplyStream() override;

private:
    bool stagedOn = false;
};

// Whether a sound plays, its volume and pitch. A reader pauses (never stops) a sound the owner
// does not play, so a later "playing" resumes it, and moves volume and pitch towards the
// owner's by frame time x 10 each frame.
class NetworkAudioSource : public Behaviour<NetworkAudioSource>,
                           public INetworkStream,
                           public INetworked {
public:
    static constexpr float FOLLOW_SPEED = 10.f;
    static constexpr float MAX_PITCH = 3.f;

    Handle<AudioSource> source;       // on the same object
    Handle<NetworkView> pv;           // the view above it
    float volume = 1.f, pitch = 1.f;  // targets

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void WriteStream(BitWriter& out, const StreamContext& context) override;
    bool ReadStream(BitReader& in, const StreamContext& context, std::string& why) override;
    void ApplyStream() override;

private:
    ChangeTracker tracker;
    float sentVolume = -1.f, sentPitch = -1.f;
    bool stagedPlaying = false, stagedLevels = false;
    float stagedVolume = 1.f, stagedPitch = 1.f;
};

}  // namespace vorn
