#pragma once
// Removes every collider of its node and the nodes below it when it starts (decoration copied
// from something solid).
#include "engine/Component.h"

namespace vorn {

class ColliderDeletor : public Behaviour<ColliderDeletor> {
public:
    void Start() override;
};

}  // namespace vorn
