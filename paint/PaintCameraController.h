#pragma once
// The paint screen's view presets: "front", "back", "left" and "right" raise onCameraChanged
// with their value (horizontal and vertical angle in degrees, what the orbit camera's SetAngle
// takes).
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Operations.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

class PaintCameraController : public Behaviour<PaintCameraController> {
public:
    Vec2 front{0.f}, back{0.f}, left{0.f}, right{0.f};
    UIEvent<Vec2> onCameraChanged;

    // Any other text does nothing.
    void OnCameraChange(const std::string& position);

    static const OperationTable& Operations();
};

}  // namespace vorn
