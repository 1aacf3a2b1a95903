#pragma once
// Per-layer view distances of the camera on its node, set once when created: every layer named
// by an entry's mask draws up to that entry's distance; later entries win over earlier ones,
// and layers no entry names keep theirs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Camera;

struct LayerDistance {
    std::string name = "name";
    uint32_t mask = 0;
    int32_t distance = 500;
};

class LayerCullDistances : public Behaviour<LayerCullDistances> {
public:
    Handle<Camera> cam;  // the camera on its node when unset
    std::vector<LayerDistance> layerDistances;

    void Awake() override;
};

}  // namespace vorn
