/*
 * Works out a canvas's scale, its size in canvas units and its place in the draw order. Nested
 * canvases take their scale from the root, and their order too unless they override it.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Screen.h"
#include "engine/ui/RectTransform.h"

namespace vorn {

Canvas* Canvas::rootCanvas() const {
    return RectTransform::RootCanvasOf(node());
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

float Canvas::ScaleFactor() const {
    if (!isRootCanvas()) {
        Canvas* root = rootCanvas();
        return root ? root->ScaleFactor() : 1.f;
    }
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    if (scaleMode == CanvasScaleMode::Expand) {
        // The smaller ratio makes the whole reference area fit: 1920x1080 against 960x1080 gives
        // min(2, 1) = 1.
        const float s = std::min(float(Screen::width()) / referenceResolution.x,
                                 float(Screen::height()) / referenceResolution.y);
        return s > 0 ? s : 1.f;
    }
    // Blending logarithms weighs doubling and halving equally: ratios 2 and 1 matched at 0.5 give
    // 2^0.5, about 1.41.
    const float lw = std::log2(float(Screen::width()) / referenceResolution.x);
    const float lh = std::log2(float(Screen::height()) / referenceResolution.y);
    const float s = std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
    // A zero-sized screen can bring this to 0, which CanvasSize would then divide by.
    return s > 0 ? s : 1.f;
}

Vec2 Canvas::CanvasSize() const {
    return Vec2(float(Screen::width()), float(Screen::height())) / ScaleFactor();
}

int Canvas::EffectiveSortingOrder() const {
    if (isRootCanvas() || overrideSorting) return sortingOrder;
    Canvas* root = rootCanvas();
    return root ? root->sortingOrder : sortingOrder;
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> out;
    for (Canvas* c : Node::FindObjectsOfType<Canvas>())
        if (c->IsRunning() && c->isRootCanvas()) out.push_back(c);
    // Stable, so canvases with equal orders keep the sequence in which they were found.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

}  // namespace vorn
