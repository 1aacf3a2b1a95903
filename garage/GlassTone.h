#pragma once
// The window tint of a car: a tint material whose properties are copied onto each window.
#include <vector>

#include "engine/Object.h"
#include "engine/render/Material.h"
#include "garage/CustomizableToneRenderer.h"

namespace vorn {

struct GlassTone {
    // Tint a fresh copy of the material at every change instead of the material itself.
    bool useClose = false;
    MaterialPtr material;
    std::vector<Handle<CustomizableToneRenderer>> renderers;
};

}  // namespace vorn
