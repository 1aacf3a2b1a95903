#pragma once
// Screen sleep while this scene runs: the system's setting, or never.
#include "engine/Component.h"

namespace vorn {

class LockScreenController : public Behaviour<LockScreenController> {
public:
    bool useSystemSettings = true;

    void Awake() override;
};

}  // namespace vorn
