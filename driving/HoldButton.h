#pragma once
// An on-screen control that acts while it is held (pedals, steering arrows, the horn), for the
// mouse and touch. Optionally sends a named operation to a target on press and on release.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/UIBehaviour.h"

namespace vorn {

class HoldButton : public Behaviour<HoldButton, UIBehaviour> {
public:
    Handle<Node> target;
    std::string pressOperation;
    std::string releaseOperation;

    bool IsHeld() const { return held && IsRunning(); }

    bool HandlesPress() const override { return true; }
    void OnPointerDown(const PointerEventData&) override { Set(true); }
    void OnPointerUp(const PointerEventData&) override { Set(false); }
    void OnDisable() override { Set(false); }

private:
    void Set(bool value);
    bool held = false;
};

}  // namespace vorn
