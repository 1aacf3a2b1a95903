#pragma once
// Marks a mesh whose material glows at night (windows, street lamp glass): the day-night cycle
// gathers these materials and sets their "_GlowColor" by the time of day. With
// useSharedMaterial the slot's shared material changes (every object using it glows); without,
// this renderer's own copy.
#include <memory>

#include "engine/Component.h"
#include "engine/render/Material.h"

namespace vorn {

class EmitRenderer : public Behaviour<EmitRenderer> {
public:
    int materialIndex = 0;
    bool useSharedMaterial = true;

    // The material that glows; null when the renderer has no such slot.
    MaterialPtr GetEmitMaterial() const;
};

}  // namespace vorn
