#pragma once
// Rectangle layout of interface nodes, relative to the parent's rectangle.
//
// A node's rectangle spans its anchors (anchorMin..anchorMax, fractions of the parent's
// rectangle) grown by sizeDelta; its pivot sits at the anchor point of the pivot plus
// anchoredPosition. Units are canvas units (screen pixels divided by the canvas scale factor);
// y grows upwards, origin bottom-left, like Input's pointer positions. The node's localScale
// (x, y) scales it around its pivot. Layout and hit testing ignore rotation; an image whose node
// is turned about the depth axis is drawn turned about its pivot (gauge needles, wheels).
//
// A node under a canvas without a RectTransform takes its parent's rectangle.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/render/Rect.h"

namespace vorn {

class Canvas;

// Maps a node's own space (origin at its pivot) to screen pixels: p * scale + offset.
struct UiSpace {
    Vec2 scale{1.f};
    Vec2 offset{0.f};
    Vec2 Apply(Vec2 p) const { return p * scale + offset; }
    Vec2 Inverse(Vec2 screen) const { return (screen - offset) / scale; }
};

struct UiRect {
    Vec2 min{0.f};
    Vec2 max{0.f};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    UiRect Intersect(const UiRect& o) const {
        return {glm::max(min, o.min), glm::max(glm::max(min, o.min), glm::min(max, o.max))};
    }
    Rect ToRect() const { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Behaviour<RectTransform> {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.f};
    Vec2 sizeDelta{100.f, 100.f};

    // Anchors stretch over the whole parent, no margins.
    void Stretch();
    // Fixed size at an anchor point (both anchors and the pivot at `anchor`).
    void Place(Vec2 anchor, Vec2 position, Vec2 size);
    // Stretches between anchors with pixel margins: left, bottom, right, top.
    void Fill(Vec2 anchorMin, Vec2 anchorMax, Vec4 margins = Vec4(0.f));

    // The rectangle in its own space (origin at the pivot), canvas units.
    UiRect rect() const;
    Vec2 size() const { return rect().size(); }
    // The rectangle on screen, in pixels (origin bottom-left).
    UiRect ScreenRect() const;
    UiSpace Space() const;
    // Sets sizeDelta so the rectangle has this size whatever the anchors.
    void SetSize(Vec2 size);

    // Layout helpers that work for any interface node, with or without a RectTransform.
    static UiRect LocalRectOf(const Node* node);  // own space, canvas units
    static UiSpace SpaceOf(const Node* node);
    static UiRect ScreenRectOf(const Node* node);
    // The root canvas the node is drawn by, or null when it is not under a canvas.
    static Canvas* RootCanvasOf(const Node* node);
};

}  // namespace vorn
