#pragma once
// The car's police beacon: absent until a pickup mounts it on one of the roof positions, then
// dark until the siren button switches its Blinker (flashing light and siren) on and off.
// The level controller reaches it by the messages "Spawn", "Detach" and "SetSirenActive".
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Blinker;

class Siren : public Behaviour<Siren> {
public:
    Handle<Blinker> siren;
    std::vector<Handle<Node>> spawnPositons;

    // The beacon is mounted and flashing.
    bool Active() const;
    // The beacon is on the car (flashing or dark).
    bool Mounted() const;

    void OnEnable() override;
    void Spawn();
    void Detach();
    void SetSirenActive(bool active);

    bool OnMessage(std::string_view message, const std::any& arg) override;
};

}  // namespace vorn
