#pragma once
// What a drivable car carries beside its driving model: lamps that the vehicle controller's
// state lights (head, rear and brake, reversing, turn signals, two head-light beams), the
// police beacon a siren pickup mounts on the roof, and the fuel tank.
#include "content/art/CarMeshes.h"
#include "engine/Math.h"

namespace vorn {

class Node;

struct CarLampLayout {
    float headLampY = 0.7f, tailLampY = 0.75f;
    Vec2 headLampSize{0.3f, 0.1f}, tailLampSize{0.26f, 0.1f};
};

// Expects the car's "HeadLamps" and "TailLamps" meshes (made with CarMeshes::Lamps) and its
// VehicleController; adds the rest.
void AddCarSystems(Node& car, const art::CarBodySpec& body, const CarLampLayout& lamps);

}  // namespace vorn
