#pragma once
// A trigger volume that sets a car's turn signal while the car is inside it (a bend ahead, a
// turn-off): left or right on entering, off on leaving.
#include <cstdint>

#include "engine/Component.h"

namespace vorn {

enum class BlinkerDirection { RIGHT = 0, LEFT = 1 };

class BlinkerEnabler : public Behaviour<BlinkerEnabler> {
public:
    uint32_t collisionMask = 0;
    BlinkerDirection direction = BlinkerDirection::RIGHT;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace vorn
