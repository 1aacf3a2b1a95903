/*
 * Pulse sets a countdown that Update runs down, deriving scale and colour from what is left.
 */
#include "ui/PressPulse.h"

#include <cmath>
#include <numbers>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/Text.h"

namespace vorn {

void PressPulse::Pulse() {
    // Taken once: a press during a pulse would otherwise record the flash colour as the rest
    // colour.
    if (Text* t = text.Get(); t && !haveRest) {
        restColor = t->color;
        haveRest = true;
    }
    left = seconds;
}

void PressPulse::Update() {
    if (left <= 0.f) return;
    left = std::max(0.f, left - float(Time::unscaledDeltaTime));
    const float k = seconds > 0 ? 1.f - left / seconds : 1.f;  // 0 → 1 over the pulse
    // Half a sine wave: 0 at both ends and 1 at k = 0.5, where the node reaches the full scale.
    const float swell = std::sin(std::numbers::pi_v<float> * k);
    Node* n = target.Get() ? target.Get() : node();
    n->localScale = Vec3(1.f + (scale - 1.f) * swell);
    if (Text* t = text.Get(); t && haveRest) t->color = left > 0 ? flashColor : restColor;
    if (left <= 0.f) n->localScale = Vec3(1.f);
}

}  // namespace vorn
