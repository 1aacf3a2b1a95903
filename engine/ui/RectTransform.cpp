/*
 * Computes where interface nodes lie by climbing to the topmost running canvas and resolving
 * rectangles on the way back down. Resolve yields a rectangle in the node's own space plus the
 * mapping from that space to screen pixels, and the public queries return parts of that result.
 * Nothing is cached, so a query reflects the current fields and walks the ancestors again.
 */
#include "engine/ui/RectTransform.h"

#include "engine/Node.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"

namespace vorn {
namespace {

struct Resolved {
    UiRect rect;
    UiSpace space;
};

Canvas* RunningCanvas(const Node* n) {
    for (auto* c : n->GetComponents<Canvas>())
        if (c->enabled()) return c;
    return nullptr;
}

bool HasCanvasAbove(const Node* n) {
    for (const Node* p = n->parent(); p; p = p->parent())
        if (RunningCanvas(p)) return true;
    return false;
}

Resolved Resolve(const Node* node) {
    if (!node) {
        // Outside any canvas: the screen in pixels.
        return {{Vec2(0.f), Vec2(float(Screen::width()), float(Screen::height()))}, {}};
    }
    // Only the topmost running canvas starts a new space; a nested one is laid out like an
    // ordinary node.
    if (Canvas* c = RunningCanvas(node); c && !HasCanvasAbove(node)) {
        const float s = c->ScaleFactor();
        return {{Vec2(0.f), c->CanvasSize()}, {Vec2(s), Vec2(0.f)}};
    }
    Resolved parent = Resolve(node->parent());
    auto* rt = node->GetComponent<RectTransform>();
    if (!rt) return parent;
    const Vec2 psize = parent.rect.size();
    // Parent width 800, anchors 0.25 to 0.75 and sizeDelta.x -20 give 400 - 20 = 380.
    const Vec2 size = psize * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
    const Vec2 anchorRef =
        parent.rect.min + psize * (rt->anchorMin + (rt->anchorMax - rt->anchorMin) * rt->pivot);
    const Vec2 pivotPos = anchorRef + rt->anchoredPosition;
    Resolved out;
    out.rect = {-rt->pivot * size, (Vec2(1.f) - rt->pivot) * size};
    const Vec2 ls(node->localScale.x, node->localScale.y);
    out.space.scale = parent.space.scale * ls;
    // The pivot position is in the parent's space, so the parent's mapping turns it into pixels.
    out.space.offset = parent.space.Apply(pivotPos);
    return out;
}

UiRect ToScreen(const Resolved& r) {
    // A negative scale swaps the corners; min and max restore their order.
    Vec2 a = r.space.Apply(r.rect.min), b = r.space.Apply(r.rect.max);
    return {glm::min(a, b), glm::max(a, b)};
}

}  // namespace

void RectTransform::Stretch() {
    anchorMin = Vec2(0.f);
    anchorMax = Vec2(1.f);
    anchoredPosition = Vec2(0.f);
    sizeDelta = Vec2(0.f);
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::Fill(Vec2 aMin, Vec2 aMax, Vec4 margins) {
    anchorMin = aMin;
    anchorMax = aMax;
    pivot = Vec2(0.5f);
    // left, bottom, right, top: the rectangle shrinks by the margins on each side.
    sizeDelta = Vec2(-(margins.x + margins.z), -(margins.y + margins.w));
    // Unequal margins shift the centre: left 10 and right 30 move it by -10.
    anchoredPosition = Vec2((margins.x - margins.z) * 0.5f, (margins.y - margins.w) * 0.5f);
}

void RectTransform::SetSize(Vec2 size) {
    const Node* p = node() ? node()->parent() : nullptr;
    const Vec2 psize = LocalRectOf(p).size();
    // Solves Resolve's size formula for sizeDelta. Without a parent, the screen size stands in for
    // the parent's.
    sizeDelta = size - psize * (anchorMax - anchorMin);
}

UiRect RectTransform::rect() const {
    return LocalRectOf(node());
}
UiRect RectTransform::ScreenRect() const {
    return ScreenRectOf(node());
}
UiSpace RectTransform::Space() const {
    return SpaceOf(node());
}

UiRect RectTransform::LocalRectOf(const Node* node) {
    return Resolve(node).rect;
}
UiSpace RectTransform::SpaceOf(const Node* node) {
    return Resolve(node).space;
}
UiRect RectTransform::ScreenRectOf(const Node* node) {
    return ToScreen(Resolve(node));
}

Canvas* RectTransform::RootCanvasOf(const Node* node) {
    Canvas* found = nullptr;
    for (const Node* n = node; n; n = n->parent())
        if (Canvas* c = RunningCanvas(n)) found = c;
    return found;
}

}  // namespace vorn
