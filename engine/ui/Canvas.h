#pragma once
// The root of an interface: a screen-space overlay with screen scaling.
//
// A root canvas (one with no canvas above it) covers the screen. Its canvas units are screen
// pixels divided by ScaleFactor(): with ScaleWithScreenSize the reference resolution is
// stretched to the screen, matching the width (0), the height (1) or a blend between them
// (interpolated in log space, so doubling one side counts the same as halving the other).
// Canvases are drawn in ascending sortingOrder, later siblings of equal order above earlier ones;
// a nested canvas draws with its parent unless overrideSorting is set.
#include "engine/Component.h"
#include "engine/Math.h"

namespace vorn {

// Expand: the largest scale at which the whole reference resolution fits on the screen, so a
// layout made for it never overlaps itself at other shapes (it gains room instead).
enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, Expand = 2 };

class Canvas : public Behaviour<Canvas> {
public:
    int sortingOrder = 0;
    bool overrideSorting = false;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280.f, 720.f};
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.f;  // ConstantPixelSize

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    float ScaleFactor() const;
    // The canvas's size in canvas units (the screen divided by the scale factor).
    Vec2 CanvasSize() const;
    // Sort order used for drawing and hit testing (the root's unless overrideSorting).
    int EffectiveSortingOrder() const;

    // Every running root canvas, front-most last.
    static std::vector<Canvas*> RootCanvasesInDrawOrder();
};

}  // namespace vorn
