#pragma once
// Gathers the deformable meshes of a car's installed tuning parts and hands them to the car's
// damage handling by named messages on its own node.
#include <memory>
#include <vector>

#include "engine/Component.h"

namespace vorn {

class Mesh;

class DamageParts : public Behaviour<DamageParts> {
public:
    std::vector<std::shared_ptr<Mesh>> deformMeshesList;

    // A mesh added twice is listed twice.
    void AddDamagePart(std::shared_ptr<Mesh> mesh);
    // "SetDeformMeshesLength" (count), "SetDeformMeshes" (each mesh, in order), "SetDeformation".
    void SetDamageParts();
    // "ResetDeformMeshes", then "SetDeformation".
    void SetNoDamageParts();
};

}  // namespace vorn
