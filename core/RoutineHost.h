#pragma once
// A component other components run their timed routines on. It cannot be switched off: a
// disable turns it straight back on.
#include "engine/Component.h"

namespace vorn {

class RoutineHost : public Behaviour<RoutineHost> {
public:
    void OnDisable() override;
};

}  // namespace vorn
