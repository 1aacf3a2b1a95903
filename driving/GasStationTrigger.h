#pragma once
// The outer volume of a gas station: the player's car coming in shows the station's pump spot,
// leaving hides it.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class GasStationTrigger : public Behaviour<GasStationTrigger> {
public:
    Handle<Node> place;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace vorn
