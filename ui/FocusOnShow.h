#pragma once
// A panel that takes the keyboard and pad while it shows: its first button is selected (so the
// focus ring finds it and Return presses it) and navigation is on. While driving the arrow keys
// steer, so navigation goes off again when the last such panel closes.
#include "engine/Component.h"
#include "engine/Object.h"

namespace vorn {

class FocusOnShow : public Behaviour<FocusOnShow> {
public:
    Handle<Node> firstSelected;

    void OnEnable() override;
    void OnDisable() override;

    static int ShownCount();
};

}  // namespace vorn
