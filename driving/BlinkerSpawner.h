#pragma once
// Moves its object to one of `positions`, picked at random, each time it is switched on.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class BlinkerSpawner : public Behaviour<BlinkerSpawner> {
public:
    std::vector<Handle<Node>> positions;

    void OnEnable() override;
};

}  // namespace vorn
