#pragma once
// Puts the navigator arrow up while the player's tank is low, pointing at the nearest of
// `stations` (taken when the tank turns low), and takes it down once it is not.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class Navigator;

class GasStationGuide : public Behaviour<GasStationGuide> {
public:
    Handle<Navigator> navigator;  // its node is shown and hidden
    std::vector<Handle<Node>> stations;

    void Update() override;
    // The station nearest to a point, or null.
    Node* Nearest(const Vec3& from) const;

private:
    bool guiding = false;
};

}  // namespace vorn
