/*
 * Sets a car's indicator on entering the trigger and switches it off on leaving. Both handlers use
 * CarOf, which also searches the parents, so a collider on a part of the car is enough.
 */
#include "driving/BlinkerEnabler.h"

#include "engine/Collider.h"
#include "engine/Node.h"
#include "platform/vehicle/VehicleController.h"

namespace vorn {
namespace {

VehicleController* CarOf(Collider& other, uint32_t mask) {
    Node* n = other.node();
    // The range check keeps the shift defined; a mask of 0 admits no layer.
    if (!n || n->layer < 0 || n->layer > 31 || (mask & (1u << n->layer)) == 0) return nullptr;
    return n->GetComponentInParent<VehicleController>();
}

}  // namespace

void BlinkerEnabler::OnTriggerEnter(Collider& other) {
    if (VehicleController* vc = CarOf(other, collisionMask))
        vc->indicator =
            direction == BlinkerDirection::LEFT ? IndicatorState::Left : IndicatorState::Right;
}

void BlinkerEnabler::OnTriggerExit(Collider& other) {
    if (VehicleController* vc = CarOf(other, collisionMask)) vc->indicator = IndicatorState::Off;
}

}  // namespace vorn
