/*
 * Stores one material per slot together with an owned flag, and replaces a slot's shared material
 * with a private copy the first time GetMaterial reads it. The slots and owned vectors are resized
 * together, so one index is valid in both.
 */
#include "engine/render/MeshRenderer.h"

namespace vorn {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour<MeshRenderer>(other),
      mesh(other.mesh),
      castShadows(other.castShadows),
      receiveShadows(other.receiveShadows),
      slots(other.slots),
      owned(other.slots.size(), false) {}

void MeshRenderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    slots = std::move(materials);
    owned.assign(slots.size(), false);
}

MaterialPtr MeshRenderer::GetSharedMaterial(int slot) const {
    if (slot < 0 || size_t(slot) >= slots.size()) return nullptr;
    return slots[size_t(slot)];
}

// Slot 3 on an empty list grows it to 4 entries, leaving 0 to 2 null. Clearing the flag makes the
// next GetMaterial copy the new material.
void MeshRenderer::SetSharedMaterial(int slot, MaterialPtr material) {
    if (slot < 0) return;
    if (size_t(slot) >= slots.size()) {
        slots.resize(size_t(slot) + 1);
        owned.resize(size_t(slot) + 1, false);
    }
    slots[size_t(slot)] = std::move(material);
    owned[size_t(slot)] = false;
}

const std::vector<MaterialPtr>& MeshRenderer::materials() {
    for (int i = 0; i < int(slots.size()); ++i) GetMaterial(i);
    return slots;
}

MaterialPtr MeshRenderer::GetMaterial(int slot) {
    if (slot < 0 || size_t(slot) >= slots.size()) return nullptr;
    auto& m = slots[size_t(slot)];
    if (!m) return nullptr;
    if (!owned[size_t(slot)]) {
        m = Material::Instantiate(*m);
        owned[size_t(slot)] = true;
    }
    return m;
}

void MeshRenderer::SetMaterial(int slot, MaterialPtr material) {
    SetSharedMaterial(slot, std::move(material));
    // Set after the call, which grows owned to cover the slot but clears its flag.
    if (slot >= 0) owned[size_t(slot)] = true;
}

}  // namespace vorn
