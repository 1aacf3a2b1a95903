#pragma once
// A scroll view: its content moves inside the viewport when dragged or scrolled with the wheel.
//
// Normalised positions run from 0 to 1: horizontally 0 shows the content's left edge, vertically
// 0 shows its bottom edge (1 the top), as a scroll bar reads. Clamped keeps the content inside
// the viewport; Elastic lets it overshoot while dragged and springs back; Unrestricted never
// holds it.
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

enum class ScrollMovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

class ScrollRect : public Behaviour<ScrollRect, UIBehaviour> {
public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // null: this node's rectangle
    bool horizontal = true;
    bool vertical = true;
    ScrollMovementType movementType = ScrollMovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 30.f;   // canvas units per wheel step
    UIEvent<Vec2> onValueChanged;

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v);
    Vec2 velocity() const { return currentVelocity; }
    void StopMovement() { currentVelocity = Vec2(0.f); }
    // Scrolls the least distance that shows the whole of target (a node inside the content).
    void EnsureVisible(const Node* target);

    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;
    void LateUpdate() override;

private:
    UiRect ViewRect() const;     // screen pixels
    UiRect ContentRect() const;  // screen pixels
    // How far (screen pixels) the content must move to sit back inside the view.
    Vec2 Offset(Vec2 extraDelta) const;
    void MoveContent(Vec2 screenDelta);
    void Notify();

    bool dragging = false;
    Vec2 dragStartPointer{0.f};
    Vec2 dragStartContent{0.f};
    Vec2 currentVelocity{0.f};  // screen pixels per second
    Vec2 lastPosition{-1.f};
};

}  // namespace vorn
