#pragma once
// An online start point: its trigger volume tells whether a car stands on it, so two players
// are never put in the same place. Only colliders on nodes of a layer in `layers` count.
#include <cstdint>

#include "engine/Component.h"

namespace vorn {

class SpawnPointController : public Behaviour<SpawnPointController> {
public:
    uint32_t layers = 0xFFFFFFFFu;

    bool IsOccupied() const { return occupied; }

    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    bool Counts(const Collider& other) const;
    bool occupied = false;
};

}  // namespace vorn
