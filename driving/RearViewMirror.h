#pragma once
// The rear-view mirror's camera: it rides on the player's car looking back (its picture is
// mirrored by a CameraInverter on the same node) and shows in the chase and in-car views. It
// follows the main view's colour (`colorSource`), so the mirror greys with it in the water.
// The quality level can take it away, or draw it smaller and every other frame.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class Camera;
class ColorCorrection;
class VehicleCamera;

class RearViewMirror : public Behaviour<RearViewMirror> {
public:
    Vec3 offset{0.f, 1.45f, -0.3f};  // in the car's frame: above the roof, looking back
    Handle<VehicleCamera> mainCamera;
    Handle<ColorCorrection> colorSource;
    Handle<Node> frame;  // the mirror's frame on the screen, shown with it

    void LateUpdate() override;
    bool Showing() const { return showing; }

private:
    bool showing = false;
};

}  // namespace vorn
