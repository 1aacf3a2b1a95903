#include "driving/ToggleHands.h"

#include "core/Constants.h"
#include "core/ExtendedPrefs.h"
#include "engine/ui/Toggle.h"

namespace vorn {

Event<bool> ToggleHands::OnHandsVisibilityChanged;

void ToggleHands::Start() {
    if (Toggle* t = toggle.Get()) t->SetIsOnWithoutNotify(IsHandsVisible());
}

void ToggleHands::OnTggleStateChanged(bool value) {
    ExtendedPrefs::SetBool(Constants::HANDS_PREF, value);
    OnHandsVisibilityChanged.Invoke(value);
}

bool ToggleHands::IsHandsVisible() {
    return ExtendedPrefs::GetBool(Constants::HANDS_PREF, true);
}

bool ToggleHands::OnMessage(std::string_view m, const std::any& arg) {
    if (m != "OnTggleStateChanged") return false;
    if (auto* v = std::any_cast<bool>(&arg)) OnTggleStateChanged(*v);
    return true;
}

}  // namespace vorn
