#pragma once
// Tells whether all of its collision detectors touch something at once (every wheel of a
// stand on the ground, every sensor of a gate filled). The detectors are the ones on its node
// and below it, gathered each time it is enabled; an empty group counts as touching.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class CollisionDetector;

class ColliderGroup : public Behaviour<ColliderGroup> {
public:
    std::vector<Handle<CollisionDetector>> detectors;

    bool IsCollided() const;
    void OnEnable() override;
};

}  // namespace vorn
