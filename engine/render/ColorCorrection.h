#pragma once
// A screen effect on a camera's node: the camera's picture is drawn with this much of its colour
// (1 as it is, 0 grey), after everything in it and before the interface.
#include "engine/Component.h"

namespace vorn {

class Camera;

class ColorCorrection : public Behaviour<ColorCorrection> {
public:
    float saturation = 1.f;  // 0..1

    // The running effect on the camera's node that changes the picture, or null.
    static const ColorCorrection* Active(const Camera& camera);
};

}  // namespace vorn
