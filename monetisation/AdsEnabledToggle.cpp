#include "monetisation/AdsEnabledToggle.h"

#include "monetisation/AdsSettingsV2.h"

namespace vorn {

bool AdsEnabledToggle::IsOn() {
    return AdsSettingsV2::AdsEnabled();
}

void AdsEnabledToggle::OnToggleAdsEnabled(bool isOn) {
    if (isOn != AdsSettingsV2::AdsEnabled()) AdsSettingsV2::SetAdsEnabled(isOn);
}

}  // namespace vorn
