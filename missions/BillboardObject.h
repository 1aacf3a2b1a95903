#pragma once
// Turns its node to face a target (a mission's direction arrow, a name sign). The direction is
// taken from a reference point: customTransform when useCustomTransform, else the node itself,
// so an arrow hanging off a car can aim from the car's centre.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class BillboardObject : public Behaviour<BillboardObject> {
public:
    bool useCustomTransform = false;
    Handle<Node> customTransform;
    Handle<Node> lookTransform;  // the target; missions set it at run time
    Handle<Node> selfTransform;
    Handle<Node> mainTransform;

    void Awake() override;
    void FixedUpdate() override;
};

}  // namespace vorn
