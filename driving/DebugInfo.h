#pragma once
// A developer label with what the on-screen steering wheel reads every frame: its input, its
// angle in whole degrees and whether it is held.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class SteeringWheel;
class Text;

class DebugInfo : public Behaviour<DebugInfo> {
public:
    Handle<Text> debugText;
    Handle<SteeringWheel> steeringWheelController;

    void Update() override;
};

}  // namespace vorn
