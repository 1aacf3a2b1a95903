#pragma once
// Whether the driver's hands show in the in-car view. Unlike the other options it is stored at
// every change of its toggle (no OK button), and announced to whoever listens.
#include <functional>

#include "engine/Component.h"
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

    // Process-wide listeners; Subscribe returns an id for Unsubscribe.
    static int SubscribeHandsVisibilityChanged(HandsVisibilityDelegate listener);
    static void UnsubscribeHandsVisibilityChanged(int id);

    // "OnTggleStateChanged" with the toggle's bool.
    static const OperationTable& Operations();
};

}  // namespace vorn
