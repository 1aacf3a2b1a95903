#pragma once
// Base of everything the interface draws (images, texts).
//
// The drawn colour is `color` times the cross-fade tint that selectables drive (colour-tint
// transitions), times the alpha of every canvas group above it.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/RectTransform.h"

namespace vorn {

class Graphic : public Component {
public:
    Color color = Color::White();
    // Receives pointer hits (and so blocks what lies below it).
    bool raycastTarget = true;

    // Fades the tint towards `target` over `duration` seconds of real time (0: at once), so
    // transitions keep running while the game is paused.
    void CrossFadeColor(const Color& target, float duration);
    Color tint() const;
    Color targetTintColor() const { return targetTint; }

    UiRect ScreenRect() const { return RectTransform::ScreenRectOf(node()); }
    // Colour with tint and canvas-group alpha applied.
    Color FinalColor() const;

private:
    Color fromTint = Color::White();
    Color targetTint = Color::White();
    double fadeStart = 0;
    float fadeDuration = 0.f;
};

}  // namespace vorn
