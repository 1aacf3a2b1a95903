#pragma once
// How a car model looks as someone else's car: parts hidden on copies (the driver's own
// gauges, hands), parts moved to another layer, and renderers that take an opponent material.
// The car's NetworkCarController applies it when the room makes a copy.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/render/Material.h"

namespace vorn {

class MeshRenderer;

struct OpponentMaterial {
    Handle<MeshRenderer> renderer;
    MaterialPtr material;
};

class MultiplayerSpawnController : public Behaviour<MultiplayerSpawnController> {
public:
    std::vector<Handle<Node>> objectsToDisable;
    int targetLayer = -2;  // no valid layer: nothing moves
    std::vector<Handle<Node>> objectsToChangeLayer;
    std::vector<OpponentMaterial> renderersToChangeMaterial;

    // A copy of another player's car was made from this model.
    void ApplyToRemoteCopy();
};

}  // namespace vorn
