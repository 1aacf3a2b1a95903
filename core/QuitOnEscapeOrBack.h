#pragma once
// Quits the game when the back key is pressed (Escape; the gamepad's Back button).
#include "engine/Component.h"

namespace vorn {

class QuitOnEscapeOrBack : public Behaviour<QuitOnEscapeOrBack> {
public:
    void Update() override;
};

}  // namespace vorn
