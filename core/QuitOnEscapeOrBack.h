#pragma once
// The back key (Escape; the gamepad's Back or B) on a screen that has nowhere to go back to:
// it closes what is open first (an advert, then the front-most of `panels`) and only then asks
// to quit through `exitPanel`, the same confirmation as the Exit button. Without an exit panel
// it quits at once.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class QuitOnEscapeOrBack : public Behaviour<QuitOnEscapeOrBack> {
public:
    std::vector<Handle<Node>> panels;  // later entries lie in front of earlier ones
    Handle<Node> exitPanel;

    void Update() override;
    // What one press does; also for buttons and tests.
    void Back();
};

}  // namespace vorn
