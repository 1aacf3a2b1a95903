#pragma once
// Draws a mesh with one material per submesh (material slot i draws submesh i).
//
// Two kinds of material access:
//   sharedMaterials() / GetSharedMaterial(i): the material objects the slots reference. A shared
//     material may be referenced by many renderers; changing it changes all of them.
//   materials() / GetMaterial(i): the renderer's own material. On first use for a slot the
//     renderer copies the slot's material and references the copy from then on (so the shared
//     access of that slot returns the copy too). Assigning a slot again drops the ownership.
// A clone of the renderer (Instantiate) references the same materials and owns none of them.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace vorn {

class MeshRenderer : public Behaviour<MeshRenderer> {
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other);

    std::shared_ptr<Mesh> mesh;
    bool castShadows = true;
    bool receiveShadows = true;

    int materialCount() const { return int(slots.size()); }

    const std::vector<MaterialPtr>& sharedMaterials() const { return slots; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    MaterialPtr sharedMaterial() const { return GetSharedMaterial(0); }
    void SetSharedMaterial(MaterialPtr material) { SetSharedMaterial(0, std::move(material)); }
    // Null for a slot that does not exist.
    MaterialPtr GetSharedMaterial(int slot) const;
    // Grows the slot list when needed.
    void SetSharedMaterial(int slot, MaterialPtr material);

    // Own copies of every slot (made now for the slots that have none yet).
    const std::vector<MaterialPtr>& materials();
    MaterialPtr material() { return GetMaterial(0); }
    // Null for a slot that does not exist or holds no material.
    MaterialPtr GetMaterial(int slot);
    // The renderer takes the material as its own (no copy).
    void SetMaterial(int slot, MaterialPtr material);

private:
    std::vector<MaterialPtr> slots;
    std::vector<bool> owned;
};

}  // namespace vorn
