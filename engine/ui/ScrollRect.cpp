/*
 * Scrolls a content rectangle inside a view by shifting its anchoredPosition. Rectangles are
 * compared in screen pixels, and shifts are divided by the parent's scale to become canvas units.
 * Offset gives the correction that brings content back to the view's edges, and movementType
 * decides how much of it dragging, the wheel and LateUpdate apply. Dragging also builds up
 * currentVelocity, which LateUpdate uses for inertia once the drag has ended.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"

namespace vorn {
namespace {

// Turns raw overshoot into the smaller visible one, keeping its sign and staying below viewSize:
// 400 pixels past the edge of a 400-pixel view show as about 142.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - (1 / ((std::abs(overStretching) * 0.55f / viewSize) + 1))) * viewSize *
           (overStretching < 0 ? -1.f : 1.f);
}

}  // namespace

UiRect ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.Get()) return v->ScreenRect();
    return RectTransform::ScreenRectOf(node());
}

UiRect ScrollRect::ContentRect() const {
    RectTransform* c = content.Get();
    return c ? c->ScreenRect() : ViewRect();
}

// extraDelta tests a move before it is made. The result is zero on an axis that is locked or
// already within bounds.
Vec2 ScrollRect::Offset(Vec2 extraDelta) const {
    const UiRect view = ViewRect();
    UiRect c = ContentRect();
    c.min += extraDelta;
    c.max += extraDelta;
    Vec2 offset(0.f);
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        const float csize = c.max[a] - c.min[a], vsize = view.max[a] - view.min[a];
        if (csize <= vsize) {
            // Smaller content rests against the top (vertical) or left (horizontal) edge.
            offset[a] = a == 1 ? view.max[a] - c.max[a] : view.min[a] - c.min[a];
        } else if (c.min[a] > view.min[a]) {
            // A view from 0 to 400 with content from 50 to 1050 gives -50, which closes the gap at
            // the lower edge.
            offset[a] = view.min[a] - c.min[a];
        } else if (c.max[a] < view.max[a]) {
            offset[a] = view.max[a] - c.max[a];
        }
    }
    return offset;
}

void ScrollRect::MoveContent(Vec2 screenDelta) {
    RectTransform* c = content.Get();
    if (!c || !c->node()) return;
    if (!horizontal) screenDelta.x = 0;
    if (!vertical) screenDelta.y = 0;
    // anchoredPosition is measured in the space of the content's parent, so that scale applies
    // rather than the content's own.
    const UiSpace parent = RectTransform::SpaceOf(c->node()->parent());
    if (parent.scale.x == 0 || parent.scale.y == 0) return;
    c->anchoredPosition += screenDelta / parent.scale;
}

Vec2 ScrollRect::normalizedPosition() const {
    const UiRect view = ViewRect(), c = ContentRect();
    Vec2 out(0.f);
    for (int a = 0; a < 2; ++a) {
        const float range = (c.max[a] - c.min[a]) - (view.max[a] - view.min[a]);
        if (range <= 0) {
            out[a] = view.min[a] > c.min[a] ? 1.f : 0.f;
            continue;
        }
        // 0 means the left or bottom edges meet, 1 the right or top ones. A view from 0 to 400
        // over content from -300 to 700 gives 300 / 600 = 0.5.
        out[a] = (view.min[a] - c.min[a]) / range;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    const UiRect view = ViewRect(), c = ContentRect();
    Vec2 delta(0.f);
    for (int a = 0; a < 2; ++a) {
        const float range = (c.max[a] - c.min[a]) - (view.max[a] - view.min[a]);
        if (range <= 0) continue;
        // The inverse of normalizedPosition: it finds where the content's lower edge must lie for
        // the wanted fraction.
        const float wantMin = view.min[a] - position[a] * range;
        delta[a] = wantMin - c.min[a];
    }
    if (delta == Vec2(0.f)) return;
    RectTransform* ct = content.Get();
    if (!ct || !ct->node()) return;
    const UiSpace parent = RectTransform::SpaceOf(ct->node()->parent());
    if (parent.scale.x == 0 || parent.scale.y == 0) return;
    ct->anchoredPosition += delta / parent.scale;
    Notify();
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    // The other axis is read back first, so it is set to the value it already has.
    Vec2 p = normalizedPosition();
    p.x = v;
    SetNormalizedPosition(p);
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    Vec2 p = normalizedPosition();
    p.y = v;
    SetNormalizedPosition(p);
}

void ScrollRect::EnsureVisible(const Node* target) {
    if (!target || !content) return;
    const UiRect view = ViewRect(), t = RectTransform::ScreenRectOf(target);
    Vec2 delta(0.f);
    for (int a = 0; a < 2; ++a) {
        if ((a == 0 && !horizontal) || (a == 1 && !vertical)) continue;
        // Shifts by the least amount needed. A target sticking out at both ends is aligned by its
        // left or bottom edge, because that side is tested first.
        if (t.min[a] < view.min[a])
            delta[a] = view.min[a] - t.min[a];
        else if (t.max[a] > view.max[a])
            delta[a] = view.max[a] - t.max[a];
    }
    if (delta == Vec2(0.f)) return;
    MoveContent(delta);
    if (movementType == ScrollMovementType::Clamped) MoveContent(Offset(Vec2(0.f)));
    // Leftover inertia would carry the target out of view again.
    currentVelocity = Vec2(0.f);
    Notify();
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!IsRunning() || !content) return;
    dragging = true;
    currentVelocity = Vec2(0.f);
    // From where the finger went down, so the content stays under it past the drag threshold.
    dragStartPointer = e.pressPosition;
    dragStartContent = ContentRect().min;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging || !content) return;
    const Vec2 before = ContentRect().min;
    // Measured from the start of the drag rather than the last step, so the elastic resistance
    // does not build up from event to event.
    Vec2 target = dragStartContent + (e.position - dragStartPointer);
    Vec2 delta = target - before;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    if (movementType != ScrollMovementType::Unrestricted) {
        const Vec2 off = Offset(delta);
        const Vec2 viewSize = ViewRect().size();
        for (int a = 0; a < 2; ++a) {
            if (off[a] == 0) continue;
            // Clamped cancels the whole overshoot. Elastic leaves the damped part: with delta 400
            // and off -400 in a 400-pixel view, about 142 remains.
            if (movementType == ScrollMovementType::Clamped)
                delta[a] += off[a];
            else
                delta[a] += off[a] - RubberDelta(off[a], viewSize[a]);  // resisting overshoot
        }
    }
    MoveContent(delta);
    const float dt = std::max(1e-4f, Time::unscaledDeltaTime);
    // Taken from the distance the content really moved, so pushing against a clamped edge adds no
    // speed.
    const Vec2 v = (ContentRect().min - before) / dt;
    currentVelocity = (currentVelocity + v) * 0.5f;  // smooths jittery pointer steps
    Notify();
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging = false;
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    if (!IsRunning() || !content || e.scrollDelta == 0) return;
    const UiSpace space = RectTransform::SpaceOf(node());
    Vec2 delta(0.f);
    // The wheel scrolls vertically, or horizontally in a view that only scrolls that way.
    const float amount = e.scrollDelta * scrollSensitivity;
    // `amount` is in canvas units, hence the scale to pixels. A positive scroll lowers the
    // content, revealing what lies above.
    if (vertical)
        delta.y = -amount * space.scale.y;
    else if (horizontal)
        delta.x = amount * space.scale.x;
    MoveContent(delta);
    // Wheel steps go straight back to the bounds, even in elastic mode.
    if (movementType != ScrollMovementType::Unrestricted) MoveContent(Offset(Vec2(0.f)));
    currentVelocity = Vec2(0.f);
    Notify();
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    const float dt = Time::unscaledDeltaTime;
    // OnDrag positions the content during a drag. Notify still runs, so moves made elsewhere are
    // reported too.
    if (dragging || dt <= 0) {
        Notify();
        return;
    }
    const Vec2 off =
        movementType == ScrollMovementType::Unrestricted ? Vec2(0.f) : Offset(Vec2(0.f));
    Vec2 move(0.f);
    for (int a = 0; a < 2; ++a) {
        if (movementType == ScrollMovementType::Elastic && off[a] != 0) {
            // Spring back over about `elasticity` seconds.
            const float k = std::min(1.f, dt / std::max(0.01f, elasticity));
            // Moves a share of what is left: dt 0.02 with elasticity 0.1 covers 20% per frame. The
            // cap at 1 prevents overshooting.
            move[a] = off[a] * k;
            // Shrinking steps would approach the edge without reaching it, so the last half pixel
            // is taken at once.
            if (std::abs(off[a] - move[a]) < 0.5f) move[a] = off[a];
            currentVelocity[a] = 0;
        } else if (inertia) {
            // The power makes the slowdown independent of frame rate: a rate of 0.25 halves the
            // speed in half a second.
            currentVelocity[a] *= std::pow(decelerationRate, dt);
            if (std::abs(currentVelocity[a]) < 1) currentVelocity[a] = 0;
            move[a] = currentVelocity[a] * dt;
        } else {
            currentVelocity[a] = 0;
        }
    }
    if (move != Vec2(0.f)) {
        MoveContent(move);
        // Inertia that runs past an edge is undone in the same frame, and the speed is dropped on
        // both axes.
        if (movementType == ScrollMovementType::Clamped) {
            const Vec2 back = Offset(Vec2(0.f));
            if (back != Vec2(0.f)) {
                MoveContent(back);
                currentVelocity = Vec2(0.f);
            }
        }
    }
    Notify();
}

void ScrollRect::Notify() {
    const Vec2 p = normalizedPosition();
    if (p == lastPosition) return;
    // Stored before the event, so a listener that moves the content can re-enter without repeating
    // the same notification.
    lastPosition = p;
    onValueChanged.Invoke(p);
}

}  // namespace vorn
