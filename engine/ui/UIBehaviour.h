#pragma once
// Base of interface components that take pointer, navigation and selection events from the
// EventSystem. The event system walks up from the node under the pointer and gives each kind of
// event to the nearest component that handles it (Handles*).
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Node;

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

struct PointerEventData {
    int pointerId = -1;  // -1 the mouse (primary pointer), otherwise a touch's finger id
    Vec2 position{0.f};  // screen pixels, origin bottom-left
    Vec2 delta{0.f};
    Vec2 pressPosition{0.f};
    float scrollDelta = 0.f;
    bool dragging = false;
    Handle<Node> pointerEnter;
    Handle<Node> pointerPress;
    Handle<Node> pointerDrag;
};

class UIBehaviour : public Component {
public:
    virtual bool HandlesPress() const { return false; }  // down, up, click
    virtual bool HandlesDrag() const { return false; }
    virtual bool HandlesScroll() const { return false; }
    // Dragging starts on the first movement rather than past the drag threshold.
    virtual bool DragsImmediately() const { return false; }

    virtual void OnPointerEnter(const PointerEventData&) {}
    virtual void OnPointerExit(const PointerEventData&) {}
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    virtual void OnScroll(const PointerEventData&) {}
};

}  // namespace vorn
