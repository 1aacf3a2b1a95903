#pragma once
// Whether the driver's hands show in the in-car view. Unlike the other options it is stored at
// every change of its toggle (no OK button), and announced to whoever listens.
#include <functional>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

namespace vorn {

class Toggle;

class ToggleHands : public Behaviour<ToggleHands> {
public:
    using HandsVisibilityDelegate = std::function<void(bool)>;

    Handle<Toggle> toggle;

    void Start() override;
    void OnTggleStateChanged(bool value);
    // The stored value, true when never set.
    static bool IsHandsVisible();

    // Process-wide: raised with the new visibility whenever the toggle changes it.
    static Event<bool> OnHandsVisibilityChanged;

    // "OnTggleStateChanged" with the toggle's bool.
    static const OperationTable& Operations();
};

}  // namespace vorn
