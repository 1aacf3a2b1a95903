#pragma once
// The volume of a pump spot, on a child of the spot object: the player's car standing in it
// refuels; driving off restarts consumption and the engine at the level reached.
#include "engine/Component.h"

namespace vorn {

class Gasoline;

class GasStationPlace : public Behaviour<GasStationPlace> {
public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // The tank of the player's car behind a collider (null for anything else).
    static Gasoline* PlayerTank(Collider& other);
};

}  // namespace vorn
