#pragma once
// The candidate places of the siren pickup: the direct children of its node, which are markers
// only and are switched off at creation.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace vorn {

class SirenSpherePlace : public Behaviour<SirenSpherePlace> {
public:
    std::vector<Handle<Node>> places;

    void Awake() override;
    // A place picked at random; the node's own position when it has none.
    Vec3 GetRandomPlace() const;
};

}  // namespace vorn
