#pragma once
// The showroom camera: circles a target at a distance, turns slowly by itself while left
// alone, follows drags (a finger, or the mouse through the gesture detector), zooms with a
// pinch or the wheel, and can be sent to preset view angles.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class GestureDetector;

class MouseOrbitImproved : public Behaviour<MouseOrbitImproved> {
public:
    bool useTouch = true;
    bool autoRotate = true;
    Handle<Node> target;
    float distance = 1.5f;
    float xSpeed = 175.f;
    float ySpeed = 75.f;
    float pinchSpeed = 0.1f;
    float lastDist = 0.f, curDist = 0.f;
    int yMinLimit = 10, yMaxLimit = 80;
    float minDistance = 0.5f, maxDistance = 1.5f;
    float x = 0.f, y = 0.f;
    float targetX = 0.f, targetY = 0.f;
    bool isManualRotate = false;
    float startTime = 0.f, endTime = 0.f;
    float delay = 5.f;
    int cameraSpeed = 5;
    int yStart = 0;
    // The camera stands this far to the side and up, per unit of distance, still looking along
    // the orbit: the target sits off the middle of the view (left and down for positive values),
    // clear of panels on the other side.
    Vec2 offCentre{0.f};
    // Mouse drags and the wheel on the desktop; found as the scene's detector when unset.
    Handle<GestureDetector> gestures;

    bool UseTouch() const { return useTouch; }
    void SetUseTouch(bool v) { useTouch = v; }
    bool AutoRotate() const { return autoRotate; }
    void SetAutoRotate(bool v) { autoRotate = v; }

    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

    // x: yaw, y: pitch, in degrees.
    void SetAngle(Vec2 angle);
    // Reads the touches: one finger turns, two fingers zoom.
    void UpdateCameraPosition();
    void ManualRotate();
    // A drag of `pixels` (screen, y up) and a zoom step (positive: fingers together).
    void Drag(Vec2 pixels);
    void Zoom(float pixels);

    static float GetTargetAngle(float current, float target);
    static float ClampAngle(float angle, float min, float max);

private:
    void Subscribe();
    Subscription moveSub, zoomSub;
    float sceneTime = 0.f;
};

}  // namespace vorn
