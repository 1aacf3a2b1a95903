/*
 * Keeps a toggle and the stored adverts setting in step: enabling copies the setting to the toggle
 * and then listens for changes, disabling stops listening.
 */
#include "monetisation/AdsEnabledToggle.h"

#include "engine/Log.h"
#include "engine/Operations.h"
#include "engine/ui/Toggle.h"
#include "monetisation/AdsSettingsV2.h"

namespace vorn {

bool AdsEnabledToggle::IsOn() {
    return AdsSettingsV2::AdsEnabled();
}

void AdsEnabledToggle::OnToggleAdsEnabled(bool isOn) {
    // Equal values are not stored again, so a scene binding and the listener may both report one
    // change.
    if (isOn != AdsSettingsV2::AdsEnabled()) AdsSettingsV2::SetAdsEnabled(isOn);
}

Toggle* AdsEnabledToggle::Target() const {
    if (Toggle* t = toggle.Get()) return t;
    return GetComponent<Toggle>();
}

void AdsEnabledToggle::OnEnable() {
    Toggle* t = Target();
    if (!t) {
        Log::Warning("AdsEnabledToggle on \"{}\" has no toggle", node()->name);
        return;
    }
    // Set silently and before subscribing, so showing the stored value is not taken for a change.
    t->SetIsOnWithoutNotify(IsOn());
    listener = t->onValueChanged.Subscribe([this](bool isOn) { OnToggleAdsEnabled(isOn); });
}

void AdsEnabledToggle::OnDisable() {
    listener.Reset();
}

const OperationTable& AdsEnabledToggle::Operations() {
    static const OperationTable table{
        Bind("OnToggleAdsEnabled", &AdsEnabledToggle::OnToggleAdsEnabled),
    };
    return table;
}

}  // namespace vorn
