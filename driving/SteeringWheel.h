#pragma once
// The on-screen steering wheel: a picture that follows the finger around its centre, springs
// back when released, and offers its position as an input (-1..1) and an angle (degrees,
// positive clockwise, up to maxAngle either way). It sits on the wheel picture's node and takes
// that node's pointer events.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/UIBehaviour.h"

namespace vorn {

class Image;
class CanvasGroup;

class SteeringWheel : public Behaviour<SteeringWheel, UIBehaviour> {
public:
    Handle<Image> steeringWheel;
    float maxAngle = 500.f;
    float wheelFreeSpeed = 10.f;       // degrees per frame back to the centre
    float centerDeadZoneRadius = 5.f;  // screen pixels
    float defaultAlpha = 0.5f;
    float activeAlpha = 1.f;
    bool Interactable = true;
    Handle<CanvasGroup> canvasGroup;

    float wheelAngle = 0.f;
    float wheelTempAngle = 0.f;
    float wheelNewAngle = 0.f;
    bool isHold = false;
    Vec2 wheelCenter{0.f};
    Vec2 touchPos{0.f};

    // wheelAngle / maxAngle to the nearest hundredth (halves to even).
    float GetInput() const;
    // The largest whole number not above wheelAngle.
    int GetAngle() const;
    bool isPressed() const { return isHold; }

    void Start() override;
    void Update() override;

    // Pointer steps, also what the pointer events call.
    void PointerDown(Vec2 position);
    void PointerDrag(Vec2 position);
    void PointerRelease();

    bool HandlesPress() const override { return true; }
    bool HandlesDrag() const override { return true; }
    bool DragsImmediately() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override { PointerDown(e.position); }
    void OnDrag(const PointerEventData& e) override { PointerDrag(e.position); }
    void OnEndDrag(const PointerEventData&) override { PointerRelease(); }
    // A press released without moving would otherwise keep the wheel held for good.
    void OnPointerUp(const PointerEventData&) override { PointerRelease(); }

    // Unsigned angle in degrees between straight up and the direction from the centre.
    static float AngleFromUp(Vec2 direction);

private:
    void RefreshCenter();
};

}  // namespace vorn
