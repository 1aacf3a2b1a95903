/*
 * Looks up slot materialIndex on the node's MeshRenderer at each call; without a renderer the
 * result is null.
 */
#include "world/EmitRenderer.h"

#include "engine/Node.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

MaterialPtr EmitRenderer::GetEmitMaterial() const {
    auto* r = GetComponent<MeshRenderer>();
    if (!r) return nullptr;
    return useSharedMaterial ? r->GetSharedMaterial(materialIndex) : r->GetMaterial(materialIndex);
}

}  // namespace vorn
