/*
 * Rewrites one label each frame from the steering wheel's getters; if either the label or the
 * wheel is missing, the text stays as it was.
 */
#include "driving/DebugInfo.h"

#include <fmt/format.h>

#include "driving/SteeringWheel.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace vorn {

void DebugInfo::Update() {
    Text* t = debugText.Get();
    const SteeringWheel* wheel = steeringWheelController.Get();
    if (!t || !wheel) return;
    t->text = fmt::format("Input value: {} Angle value: {} Pressed: {}", wheel->GetInput(),
                          wheel->GetAngle(), wheel->isPressed() ? "True" : "False");
}

}  // namespace vorn
