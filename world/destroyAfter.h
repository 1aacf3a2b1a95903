#pragma once
// Removes its node destroyTime seconds of game time after it starts.
#include "engine/Component.h"

namespace vorn {

class destroyAfter : public Behaviour<destroyAfter> {
public:
    float destroyTime = 5.f;
    float timer = 0.f;

    void Update() override;

private:
    bool done = false;
};

}  // namespace vorn
