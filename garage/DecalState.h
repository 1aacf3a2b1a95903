#pragma once
// The painted decals of a car: one texture per decal texture name of its tuning controller.
#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"

namespace vorn {

struct DecalState {
    static constexpr char SEPARATOR = '-';
    static constexpr const char* DECAL_STATE_FORMAT = "[{0}-{1}]";

    bool hasDecals = false;
    std::vector<std::shared_ptr<Texture2D>> textures;
};

}  // namespace vorn
