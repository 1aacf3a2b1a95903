#pragma once
// Fires `onEnabled` each time its node is shown and `onDisabled` each time it is hidden, so a
// scene can hang actions on a panel's appearance.
#include "engine/Component.h"
#include "engine/ui/UIEvent.h"

namespace vorn {

class ObjectEvents : public Behaviour<ObjectEvents> {
public:
    UIEvent<> onEnabled;
    UIEvent<> onDisabled;

    void OnEnable() override { onEnabled.Invoke(); }
    void OnDisable() override { onDisabled.Invoke(); }
};

}  // namespace vorn
