#pragma once
// A car hidden in the level. It shows while the catalogue's car `carId` is still locked (or
// always, with `showAnyway`), and MakeCarAvailable, bound to the moment the player reaches it,
// unlocks that car for good. An id the catalogue does not know keeps it hidden (unless
// `showAnyway`).
#include <string>

#include "engine/Component.h"

namespace vorn {

class CarUnlockTrigger : public Behaviour<CarUnlockTrigger> {
public:
    std::string carId;
    bool showAnyway = false;

    void OnEnable() override;
    // True when the car was locked and is now available.
    bool MakeCarAvailable();

    static const OperationTable& Operations();
};

}  // namespace vorn
