#pragma once
// Gathers the deformable meshes of a car's installed tuning parts and hands them to the car's
// damage handling by named messages on its own node.
#include <memory>
#include <vector>

#include "engine/Component.h"

namespace vorn {

class Mesh;
class Node;

class DamageParts : public Behaviour<DamageParts> {
public:
    std::vector<std::shared_ptr<Mesh>> deformMeshesList;

    // A mesh added twice is listed twice.
    void AddDamagePart(std::shared_ptr<Mesh> mesh);
    // The mesh of the node's renderer (the message bought tuning parts send); none: nothing.
    void AddDamagePart(Node* part);
    // "SetDeformMeshesLength" (count), "SetDeformMeshes" (each mesh, in order), "SetDeformation".
    void SetDamageParts();
    // "ResetDeformMeshes", then "SetDeformation".
    void SetNoDamageParts();

    static const OperationTable& Operations();
};

}  // namespace vorn
