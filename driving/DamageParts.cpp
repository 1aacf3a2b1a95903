/*
 * Stores meshes and replays them as messages on its own node, so receivers need no direct link to
 * this class.
 */
#include "driving/DamageParts.h"

#include "engine/Node.h"
#include "engine/render/Mesh.h"

namespace vorn {

void DamageParts::AddDamagePart(std::shared_ptr<Mesh> mesh) {
    deformMeshesList.push_back(std::move(mesh));
}

void DamageParts::SetDamageParts() {
    Node& self = gameObject();
    self.SendMessage("SetDeformMeshesLength", int(deformMeshesList.size()));
    for (const auto& mesh : deformMeshesList) self.SendMessage("SetDeformMeshes", mesh);
    self.SendMessage("SetDeformation");
}

// The list is kept, so a later SetDamageParts sends the same meshes again.
void DamageParts::SetNoDamageParts() {
    Node& self = gameObject();
    self.SendMessage("ResetDeformMeshes");
    self.SendMessage("SetDeformation");
}

}  // namespace vorn
