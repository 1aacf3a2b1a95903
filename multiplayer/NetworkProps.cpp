/*
 * Streams the small parts of a networked object: a pose, a rotation alone, a light's on/off state
 * and a sound's playback and levels. On the owner WriteStream packs the current value, mostly
 * behind a bit that says whether it follows, with a tracker deciding when to send. On a copy
 * ReadStream only unpacks into staged fields and ApplyStream puts those into the scene, so a state
 * that fails to read need not change anything visible. Each ReadStream must take the same fields
 * in the same order and widths as its WriteStream, because the bits carry no labels.
 */
#include "multiplayer/NetworkProps.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Light.h"
#include "platform/net/CarStateCodec.h"

namespace vorn {
namespace {

constexpr float kStep = CarStateCodec::POSITION_STEP;
constexpr int kHorizontalBits = CarStateCodec::HORIZONTAL_BITS;
constexpr int kVerticalBits = CarStateCodec::VERTICAL_BITS;
// Seven bits give the levels 0 to 127, which is where the 127 in the audio change test comes from;
// change the two together.
constexpr int kLevelBits = 7;

void WritePosition(BitWriter& out, const Vec3& p) {
    out.Fixed(p.x, kStep, kHorizontalBits);
    out.Fixed(p.y, kStep, kVerticalBits);
    out.Fixed(p.z, kStep, kHorizontalBits);
}

Vec3 ReadPosition(BitReader& in) {
    Vec3 p;
    p.x = in.Fixed(kStep, kHorizontalBits);
    p.y = in.Fixed(kStep, kVerticalBits);
    p.z = in.Fixed(kStep, kHorizontalBits);
    return p;
}

// Half a step is the most that rounding to the grid can shift one axis, so smaller moves are not
// worth sending.
bool Moved(const Vec3& a, const Vec3& b) {
    return glm::length(a - b) > kStep * 0.5f;
}

// q and -q are the same rotation, hence the absolute value. The dot product is the cosine of half
// the angle between them, so 0.999999 corresponds to about 0.16 degrees.
bool Turned(const Quat& a, const Quat& b) {
    return std::fabs(glm::dot(a, b)) < 0.999999f;
}

}  // namespace

// ---- NetworkTransform

void NetworkTransform::WriteStream(BitWriter& out, const StreamContext& c) {
    const Vec3 p = node()->position();
    const Quat q = node()->rotation();
    // The comparison is with the last sent pose, not the last frame's, so a slow drift adds up
    // until it crosses the threshold.
    const bool send = tracker.Send(Moved(p, sentPosition) || Turned(q, sentRotation), c.full);
    out.Bool(send);
    if (!send) return;
    sentPosition = p;
    sentRotation = q;
    // Positions travel relative to the room's origin, and the reader adds its own origin back.
    WritePosition(out, p - c.origin);
    CarStateCodec::WriteRotation(out, q);
}

bool NetworkTransform::ReadStream(BitReader& in, const StreamContext& c, std::string& why) {
    staged = in.Bool();
    // Without the bit no pose follows; that is a valid state, and ApplyStream then leaves the node
    // where it is.
    if (!staged) return true;
    stagedPosition = c.origin + ReadPosition(in);
    if (!CarStateCodec::ReadRotation(in, stagedRotation)) {
        why = "a moving object's rotation is not a unit quaternion";
        return false;
    }
    return true;
}

void NetworkTransform::ApplyStream() {
    if (!staged) return;
    node()->SetPosition(stagedPosition);
    node()->SetRotation(stagedRotation);
}

// ---- NetworkSun

void NetworkSun::WriteStream(BitWriter& out, const StreamContext& c) {
    const Quat q = node()->rotation();
    const bool send = tracker.Send(Turned(q, sentRotation), c.full);
    out.Bool(send);
    if (!send) return;
    sentRotation = q;
    CarStateCodec::WriteRotation(out, q);
}

bool NetworkSun::ReadStream(BitReader& in, const StreamContext&, std::string& why) {
    staged = in.Bool();
    if (staged && !CarStateCodec::ReadRotation(in, stagedRotation)) {
        why = "the sun's rotation is not a unit quaternion";
        return false;
    }
    return true;
}

void NetworkSun::ApplyStream() {
    if (staged) node()->SetRotation(stagedRotation);
}

// ---- NetworkLight

void NetworkLight::Awake() {
    if (!light) light = Handle<Light>(GetComponent<Light>());
    // Registers itself with the view found up the hierarchy; without one the light takes no part
    // in the stream.
    if (auto* view = node()->GetComponentInParent<NetworkView>()) view->Observe(this);
}

void NetworkLight::WriteStream(BitWriter& out, const StreamContext&) {
    Light* l = light.Get();
    // A light counts as on only if its node is active too, so switching off a parent node reaches
    // the copies as well. The bit goes out in each state, with no tracker.
    out.Bool(l && l->enabled() && l->node()->activeInHierarchy());
}

bool NetworkLight::ReadStream(BitReader& in, const StreamContext&, std::string&) {
    stagedOn = in.Bool();
    return true;
}

void NetworkLight::ApplyStream() {
    Light* l = light.Get();
    if (!l || (stagedOn && l->enabled())) return;
    l->SetEnabled(stagedOn);
}

// ---- NetworkAudioSource

void NetworkAudioSource::Awake() {
    auto* view = node()->GetComponentInParent<NetworkView>();
    pv = Handle<NetworkView>(view);
    if (view) view->Observe(this);
}

// The targets start at the source's own levels, so a copy holds these until the first levels
// arrive.
void NetworkAudioSource::OnEnable() {
    AudioSource* s = GetComponent<AudioSource>();
    source = Handle<AudioSource>(s);
    if (s) {
        volume = s->volume;
        pitch = s->pitch;
    }
}

void NetworkAudioSource::Update() {
    // The owner's own sound logic sets its levels; only copies follow the targets.
    NetworkView* view = pv.Get();
    AudioSource* s = source.Get();
    if (!s || !view || view->isMine) return;
    // The share of the gap closed this frame is capped at 1, so a long frame lands on the target
    // instead of overshooting. With a share of 0.2, a volume of 0.5 heading for 1.0 becomes 0.6.
    const float t = std::min(1.f, Time::deltaTime * FOLLOW_SPEED);
    s->volume += (volume - s->volume) * t;
    s->pitch += (pitch - s->pitch) * t;
}

void NetworkAudioSource::WriteStream(BitWriter& out, const StreamContext& c) {
    AudioSource* s = source.Get();
    const bool playing = s && s->isPlaying();
    // Levels are clamped to the range of their fields before the comparison, so changes beyond the
    // range do not trigger a send.
    const float v = s ? std::clamp(s->volume, 0.f, 1.f) : 0.f;
    const float p = s ? std::clamp(s->pitch, 0.f, MAX_PITCH) : 1.f;
    // A change smaller than one step of the field is no change.
    const bool changed = std::fabs(v - sentVolume) > 0.5f / 127.f ||
                         std::fabs(p - sentPitch) > 0.5f * MAX_PITCH / 127.f;
    // The playing bit is written outside the tracker's decision, so a start or stop does not wait
    // for a change of levels.
    out.Bool(playing);
    const bool send = tracker.Send(changed, c.full);
    out.Bool(send);
    if (!send) return;
    sentVolume = v;
    sentPitch = p;
    out.Unit(v, 0.f, 1.f, kLevelBits);
    out.Unit(p, 0.f, MAX_PITCH, kLevelBits);
}

bool NetworkAudioSource::ReadStream(BitReader& in, const StreamContext&, std::string&) {
    stagedPlaying = in.Bool();
    stagedLevels = in.Bool();
    if (stagedLevels) {
        stagedVolume = in.Unit(0.f, 1.f, kLevelBits);
        stagedPitch = in.Unit(0.f, MAX_PITCH, kLevelBits);
    }
    return true;
}

void NetworkAudioSource::ApplyStream() {
    if (AudioSource* s = source.Get()) {
        if (stagedPlaying && !s->isPlaying()) {
            if (s->isPaused())
                s->UnPause();
            else
                s->Play();
        } else if (!stagedPlaying && s->isPlaying()) {
            // Pausing keeps the playback position, and the branch above resumes from it with
            // UnPause when the owner's sound starts again.
            s->Pause();
        }
    }
    // Only the targets change here; Update eases the source towards them, which avoids audible
    // steps between states.
    if (stagedLevels) {
        volume = stagedVolume;
        // A pitch of 0 would stall the voice; the source's own floor applies.
        pitch = std::max(0.01f, stagedPitch);
    }
}

}  // namespace vorn
