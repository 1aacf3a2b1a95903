/*
 * Keeps the option in the preferences alone, with no copy in the component: Start reads it into
 * the toggle silently, and each change is stored and announced.
 */
#include "driving/ToggleHands.h"

#include "core/Constants.h"
#include "core/ExtendedPrefs.h"
#include "engine/Operations.h"
#include "engine/ui/Toggle.h"

namespace vorn {

Event<bool> ToggleHands::OnHandsVisibilityChanged;

void ToggleHands::Start() {
    if (Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(IsHandsVisible());
}

void ToggleHands::OnTggleStateChanged(bool value) {
    // Stored before the event, so a listener that calls IsHandsVisible already reads the new
    // value.
    ExtendedPrefs::SetBool(Constants::HANDS_PREF, value);
    OnHandsVisibilityChanged.Invoke(value);
}

bool ToggleHands::IsHandsVisible() {
    return ExtendedPrefs::GetBool(Constants::HANDS_PREF, true);
}

const OperationTable& ToggleHands::Operations() {
    static const OperationTable table{
        Bind("OnTggleStateChanged", &ToggleHands::OnTggleStateChanged),
    };
    return table;
}

}  // namespace vorn
