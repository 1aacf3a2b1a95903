#pragma once
// The siren pickup: waits at a random place of the scene's SirenSpherePlace; a car of
// `collisionMask` driving through it takes the beacon for `availableMinutes`. It does not come
// back during the level.
#include <cstdint>

#include "engine/Component.h"

namespace vorn {

class SirenSphere : public Behaviour<SirenSphere> {
public:
    uint32_t collisionMask = 0;
    float availableMinutes = 1.f;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace vorn
