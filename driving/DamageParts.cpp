#include "driving/DamageParts.h"

#include "engine/Node.h"
#include "engine/Operations.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace vorn {

void DamageParts::AddDamagePart(std::shared_ptr<Mesh> mesh) {
    deformMeshesList.push_back(std::move(mesh));
}

void DamageParts::AddDamagePart(Node* part) {
    auto* r = part ? part->GetComponent<MeshRenderer>() : nullptr;
    if (r && r->mesh) AddDamagePart(r->mesh);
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

const OperationTable& DamageParts::Operations() {
    static const OperationTable table{
        Bind<Node*>("AddDamagePart", &DamageParts::AddDamagePart),
        Bind("SetDamageParts", &DamageParts::SetDamageParts),
        Bind("SetNoDamageParts", &DamageParts::SetNoDamageParts),
    };
    return table;
}

}  // namespace vorn
