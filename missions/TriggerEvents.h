#pragma once
// Fires event lists set up in the scene when a collider whose node's layer is in `mask`
// enters, stays in or leaves this node's trigger volume.
#include <cstdint>

#include "engine/Component.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

class TriggerEvents : public Behaviour<TriggerEvents> {
public:
    uint32_t mask = 0;  // layer bits; empty: nothing fires
    UIEvent<> enter, stay, exit;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace vorn
