#pragma once
// One gate of a checkpoint chain: the player's car driving through it switches the gate off and
// tells the chain (its parent) with the message "CheckpointTriggered".
#include "engine/Component.h"

namespace vorn {

class Checkpoint : public Behaviour<Checkpoint> {
public:
    bool isTriggered = false;

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace vorn
