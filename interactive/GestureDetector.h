#pragma once
// Turns the primary pointer (the mouse, or the first finger) and two-finger touches into swipes
// (on release), moves (every held frame) and zooms (every frame two fingers are down, and each
// turn of the mouse wheel). Optionally limited to one rectangle of the interface.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Canvas;
class RectTransform;

class GestureDetector : public Behaviour<GestureDetector> {
public:
    Event<Vec2> onSwipe;                 // the pointer's movement in the last frame before release
    Event<Vec2> onMove;                  // the pointer's movement since the previous frame
    Event<float> onZoom;                 // positive when the fingers move together (zoom out)
    Handle<RectTransform> touchOverlay;  // optional touch area
    // Wheel steps become zoom events of this many pixels (a wheel step forward zooms in).
    float wheelZoomPixels = 40.f;
    // A press that starts on an interface graphic (a button, a slider) is the interface's.
    bool ignoreInterfacePresses = true;

    Vec3 prevTouchPosition{0.f};
    bool isPressed = false;
    Handle<Canvas> canvas;

    // The detector enabled last, while it stays enabled.
    static GestureDetector* Instance();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    static inline Handle<GestureDetector> instance;
};

}  // namespace vorn
