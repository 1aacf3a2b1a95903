#pragma once
// A street lamp that flickers at random: its direct children go dark and come back in short
// bursts, then stay lit for a few seconds.
#include "engine/Component.h"
#include "engine/Routine.h"

namespace vorn {

class BrokenLamp : public Behaviour<BrokenLamp> {
public:
    void Start() override;

private:
    void ShowChildren(bool visible);
    Routine Flicker();
};

}  // namespace vorn
