#pragma once
// Relays the click of the button on its node to `onClick`, set up in the scene. Its listener is
// registered exactly once however often the node is shown and hidden.
#include "engine/Component.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

class ButtonEvent : public Behaviour<ButtonEvent> {
public:
    UIEvent<> onClick;

    void OnEnable() override;
    void OnDestroy() override;
    void OnClick();

    static const OperationTable& Operations();

private:
    int listener = 0;
};

}  // namespace vorn
