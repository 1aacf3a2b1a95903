#pragma once
// Environment cube maps made by code, for the reflections in paint and glass.
#include <memory>

#include "engine/render/Cubemap.h"

namespace vorn::art {

struct Environments {
    // The garage's studio: dark walls, a large soft box overhead, two tall strip lights at the
    // sides and a floor that catches their glow. Made once and shared.
    static std::shared_ptr<Cubemap> Studio();
};

}  // namespace vorn::art
