/*
 * Turns elapsed time into an eased blend factor and hands it to the subclass's Apply. Update
 * advances phase, counted in durations; Position folds it to 0..1 and a smoothstep eases it, so
 * 0.25 becomes about 0.16.
 */
#include "platform/tween/Tween.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"

namespace vorn {

void Tween::Start() {
    if (!started) {
        started = true;
        if (playOnStart) playing = true;
    }
    Apply(Position() * Position() * (3.f - 2.f * Position()));
}

void Tween::Update() {
    if (!playing || duration <= 0.f) return;
    const float dt = useRealTime ? Time::unscaledDeltaTime : Time::deltaTime;
    phase += double(dt) / double(duration);
    // Kept small so a level left running for hours loses no precision.
    if (phase >= 2.0) phase = std::fmod(phase, 2.0);
    const float p = Position();
    Apply(p * p * (3.f - 2.f * p));
}

float Tween::Position() const {
    if (loop == TweenLoop::Restart) return float(phase - std::floor(phase));
    // The second half runs backwards: phase 1.3 gives 0.7.
    const double p = std::fmod(phase, 2.0);
    return float(p <= 1.0 ? p : 2.0 - p);
}

void Tween::Rewind() {
    phase = 0;
    Apply(0.f);
}

void TweenScale::Apply(float t) {
    gameObject().localScale = glm::mix(from, to, t);
}

void TweenColor::Apply(float t) {
    Graphic* g = target.Get();
    if (!g) g = GetComponent<Graphic>();
    if (g) g->color = Color::Lerp(from, to, t);
}

}  // namespace vorn
