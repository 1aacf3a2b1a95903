#include "engine/ui/Graphic.h"

#include "engine/Time.h"
#include "engine/ui/CanvasGroup.h"

namespace vorn {

void Graphic::CrossFadeColor(const Color& target, float duration) {
    fromTint = tint();
    targetTint = target;
    fadeStart = Time::unscaledTime;
    fadeDuration = duration;
}

Color Graphic::tint() const {
    // A clock that went backwards (a new engine) ends the fade rather than freezing it.
    if (fadeDuration <= 0.f || Time::unscaledTime < fadeStart) return targetTint;
    const float t = float((Time::unscaledTime - fadeStart) / fadeDuration);
    return Color::Lerp(fromTint, targetTint, t);
}

Color Graphic::FinalColor() const {
    const Color t = tint();
    const float groupAlpha = CanvasGroup::AlphaOf(node());
    return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a * groupAlpha};
}

}  // namespace vorn
